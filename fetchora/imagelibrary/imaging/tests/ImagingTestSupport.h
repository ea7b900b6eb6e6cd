// ImagingTestSupport.h - what the imaging tests share: the support layer, the colour engine, files and streams.
#pragma once

#include "fetchora/imagelibrary/imaging/YCXEngine.h"
#include "fetchora/imagelibrary/metadata/MDEntry.h"
#include "fetchora/imagelibrary/metadata/MDStream.h"
#include "fetchora/support/ZQStartup.h"
#include "fetchora/support/ZQStream.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

// The support layer, the metadata library and the colour engine for the
// whole test program.
class ImagingEnvironment : public ::testing::Environment {
public:
  void SetUp() override
  {
    ASSERT_TRUE(PtZQInit());
    ASSERT_TRUE(VandelithMetaLib::initialise());
    ASSERT_TRUE(YCXInitialize(ZIBHostInit(nullptr, nullptr, nullptr), 0));
  }
};

inline QString TestData(const char* name)
{
  return QStringLiteral(IMAGING_TEST_DATA "/") + QString::fromLatin1(name);
}

inline QByteArray ReadFile(const QString& path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A read stream on a file, closed with the object.
class FileStream {
public:
  explicit FileStream(const QString& path)
  {
    int32_t word = 0;
    MDOpenStreamFromFilePath(QFile::encodeName(path).constData(), &word, &mStream);
  }
  ~FileStream()
  {
    if (mStream)
      MDCloseStream(0, mStream);
  }
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;
  _t_ZQStmRec* get() const { return mStream; }

private:
  _t_ZQStmRec* mStream = nullptr;
};

// The bytes of a JPEG that djpeg-compatible tools write, made by cjpeg from a
// PPM of the given pixels (3 bytes each, top row first).
inline QByteArray MakeJpeg(int width, int height, const Bytes& rgb, const QString& folder, const char* options = "")
{
  const QString ppm = folder + QStringLiteral("/in.ppm"), jpg = folder + QStringLiteral("/out.jpg");
  QByteArray data = QByteArray("P6\n") + QByteArray::number(width) + " " + QByteArray::number(height) + "\n255\n";
  data.append(reinterpret_cast<const char*>(rgb.data()), static_cast<qsizetype>(rgb.size()));
  if (!WriteFile(ppm, data))
    return QByteArray();
  const QByteArray command = QByteArray("cjpeg -quality 95 ") + options + " -outfile '" + QFile::encodeName(jpg) +
                             "' '" + QFile::encodeName(ppm) + "'";
  if (std::system(command.constData()) != 0)
    return QByteArray();
  return ReadFile(jpg);
}

// Pixels (channels bytes each, top row first) encoded through the JPEG pixel
// writer at a quality index.
QByteArray EncodeJpeg(int width, int height, int channels, const Bytes& pixels, int quality = 12);

// The JPEG with an EXIF block after its start marker: an orientation (0:
// none) and, when given, an embedded thumbnail.
QByteArray WithExif(const QByteArray& jpeg, int orientation, const QByteArray& thumbnail = QByteArray());

// A gradient of channels bytes per pixel.
Bytes Gradient(int width, int height, int channels);
