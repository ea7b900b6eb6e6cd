// PtLabel.h - labels that fill their own background and report mouse actions, and the progress bar.
#ifndef FETCHORA_TOVIKQT_WIDGETS_PTLABEL_H
#define FETCHORA_TOVIKQT_WIDGETS_PTLABEL_H

#include <QColor>
#include <QLabel>
#include <QProgressBar>
#include <QString>

class QMouseEvent;

// A label for contents that change many times a second. Qt's backing store
// already buffers every paint off screen; in double-buffered mode the label
// also paints its background colour itself first (the system does not erase
// it), so nothing flickers. Reports its resizes.
class DoubleBufferableLabel : public QLabel {
  Q_OBJECT

public:
  explicit DoubleBufferableLabel(QWidget* parent = nullptr, const char* name = nullptr);

  // Sets the background colour; in double-buffered mode the label paints
  // it itself from then on.
  void setPaletteBackgroundColor(const QColor& colour);
  QColor paletteBackgroundColor() const;

  bool mDoubleBuffered = false;

signals:
  void signalResized();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

// A clickable label with an id that every signal carries, and an optional
// overlay text drawn centred (by default, in white) over its contents.
// Releases count only inside the label. The public fields are set directly
// by owners and subclasses.
class PtLabel : public DoubleBufferableLabel {
  Q_OBJECT

public:
  PtLabel(int id, QWidget* parent, const char* name = nullptr);

  int mId;
  QColor mOverlayColor = Qt::white;
  QString mOverlayText;
  Qt::Alignment mOverlayAlignment = Qt::AlignCenter;
  // A double click counts as one more press.
  bool mDoubleClickAsPress = false;

signals:
  void signalClicked();
  void signalClicked(int id);
  void signalClicked(PtLabel* label);
  void signalRightClicked(int id);
  // The keyboard modifiers held at the release.
  void signalClicked(int id, Qt::KeyboardModifiers state);
  void signalMousePress();
  void signalMousePress(QMouseEvent* event);
  void signalMousePress(int id, QMouseEvent* event);
  void signalMouseRelease(int id, QMouseEvent* event);
  void signalMouseMove(int id, QMouseEvent* event);
  void signalMouseDoubleClicked(int id, QMouseEvent* event);
  void signalMouseDoubleClicked(int id);
  void signalMouseDoubleClicked();
  void signalEnterEvent(int id);
  void signalLeaveEvent(int id);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

  // Draws the overlay text, when there is one.
  void drawOverlay();
};

// The kit's progress bar: a centred percentage, and every new value
// announced.
class PtProgressBar : public QProgressBar {
  Q_OBJECT

public:
  explicit PtProgressBar(QWidget* parent = nullptr, const char* name = nullptr);

public slots:
  void setProgress(int progress);

signals:
  void signalProgressChanged(int progress);
};

#endif
