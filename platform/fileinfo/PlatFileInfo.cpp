//===- platform/fileinfo/PlatFileInfo.cpp - The File Info dialog over Qt ---===//
#include "platform/fileinfo/PlatFileInfo.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

#include "platform/fileinfo/PlatFileInfoTesting.h"
#include "platform/xmp/XMPClient.h"

namespace plat::fileinfo {

// The hook the tests set (PlatFileInfoTesting.cpp), called once the dialog
// shows.
ShownHook gShownHook = nullptr;
// Run hands this to gShownHook unread, so it must stay valid until the queued call has run.
void* gShownData = nullptr;

namespace {

const char* const kFieldProperty = "fileInfoField";
const char* const kTemplateName = "fileinfo.template";

// The static runs Initialize once, on the first call, and keeps the answer: a failure is not
// retried. Catching inside the lambda makes a throw count as false; an exception leaving it would
// leave the static unset and the next call would try again.
bool XmpReady() {
  static const bool ready = [] {
    try {
      return SXMPMeta::Initialize();
    } catch (...) {
      return false;
    }
  }();
  return ready;
}

// Text of nothing but blanks gives an empty string; inner blanks stay. "  a b\n" has first 2 and
// last 4, so three characters from 2 are kept: "a b".
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos)
    return std::string();
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Gives the one string an editor shows, empty when the property is absent. XMP errors pass through
// to FillFromPacket, which catches them.
std::string Read(const SXMPMeta& meta, const Field& field) {
  const char* ns = field.ns.c_str();
  const char* name = field.property.c_str();
  if (!meta.DoesPropertyExist(ns, name))
    return std::string();
  std::string value;
  unsigned options = 0;
  // Without a text for x-default this falls through to the general reading below, so a title
  // stored in another form can still show.
  if (field.form == Form::LanguageAlternative) {
    std::string lang;
    if (meta.GetLocalizedText(ns, name, "", "x-default", &lang, &value, &options))
      return value;
  }
  meta.GetProperty(ns, name, &value, &options);
  // The packet's own form decides here, not field.form: an author stored as plain text is returned
  // as it is, and only a real array is joined.
  if ((options & kXMP_PropValueIsArray) == 0)
    return value;
  std::string joined;
  const int count = meta.CountArrayItems(ns, name);
  // XMP counts array items from 1, so the last index is count itself.
  for (int i = 1; i <= count; ++i) {
    std::string item;
    if (!meta.GetArrayItem(ns, name, i, &item, &options))
      continue;
    // Items "a" and "b" give "a; b". SplitList cuts at the semicolon and trims the blank after it.
    if (!joined.empty())
      joined += "; ";
    joined += item;
  }
  return joined;
}

// Replaces the property whole. Lists are trimmed first, so a list of blanks counts as empty and
// only deletes; the two text forms keep their blanks as typed.
void Write(SXMPMeta& meta, const Field& field) {
  const char* ns = field.ns.c_str();
  const char* name = field.property.c_str();
  const std::string text = field.form == Form::Text || field.form == Form::LanguageAlternative
                               ? field.text
                               : Trimmed(field.text);
  // Must come before the writing: AppendArrayItem adds to an array that is already there, so the
  // old items would stay in front of the new. It is also all that happens when a field was
  // emptied.
  meta.DeleteProperty(ns, name);
  if (text.empty())
    return;
  switch (field.form) {
  case Form::Text:
    meta.SetProperty(ns, name, text.c_str(), 0);
    break;
  case Form::LanguageAlternative:
    meta.SetLocalizedText(ns, name, "", "x-default", text.c_str(), 0);
    break;
  case Form::UnorderedList:
  case Form::OrderedList: {
    // The array is gone by now, so the first append has to create it and needs to know which kind.
    // Text such as ";," yields no items, and then no array is made.
    const unsigned kind =
        field.form == Form::OrderedList ? kXMP_PropArrayIsOrdered : kXMP_PropArrayIsUnordered;
    for (const std::string& item : SplitList(text))
      meta.AppendArrayItem(ns, name, kind, item.c_str(), 0);
    break;
  }
  }
}

// The dialog's widgets ---------------------------------------------------------------------------

QString Q(const std::string& text) { return QString::fromUtf8(text.data(), int(text.size())); }

// The index is the field's place in request.fields, counted over all panels, so object names stay
// unique in the dialog. The parent owns the editor.
QWidget* MakeEditor(const Field& field, bool readOnly, int index, QWidget* parent) {
  QWidget* editor = nullptr;
  if (field.multiLine) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setPlainText(Q(field.text));
    // Tab moves to the next field instead of typing a tab character into the text.
    edit->setTabChangesFocus(true);
    edit->setReadOnly(readOnly);
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 4 + 12);
    editor = edit;
  } else {
    auto* edit = new QLineEdit(Q(field.text), parent);
    edit->setReadOnly(readOnly);
    editor = edit;
  }
  editor->setObjectName(QStringLiteral("fileinfo.field.%1").arg(index));
  editor->setProperty(kFieldProperty, index);
  return editor;
}

QString EditorText(const QWidget* editor) {
  if (const auto* line = qobject_cast<const QLineEdit*>(editor))
    return line->text();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(editor))
    return plain->toPlainText();
  return QString();
}

} // namespace

// Cuts at semicolons and commas alike, trims each piece and drops empty ones; order and duplicates
// stay. "a, b;;c" gives "a", "b", "c".
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  // The added semicolon ends the last item, which would otherwise never be pushed.
  for (const char c : text + ";") {
    if (c == ';' || c == ',') {
      if (std::string t = Trimmed(item); !t.empty())
        items.push_back(std::move(t));
      item.clear();
    } else {
      item += c;
    }
  }
  return items;
}

// The order here is the order of the rows in the dialog and of the editors' indexes.
std::vector<Field> DescriptionFields() {
  const std::string panel = "Description";
  std::vector<Field> fields;
  auto add = [&](const char* label, const char* ns, const char* property, Form form, bool multiLine) {
    Field f;
    f.panel = panel;
    f.label = label;
    f.ns = ns;
    f.property = property;
    f.form = form;
    f.multiLine = multiLine;
    fields.push_back(std::move(f));
  };
  add("Document Title", kXMP_NS_DC, "title", Form::LanguageAlternative, false);
  add("Author", kXMP_NS_DC, "creator", Form::OrderedList, false);
  add("Description", kXMP_NS_DC, "description", Form::LanguageAlternative, true);
  add("Keywords", kXMP_NS_DC, "subject", Form::UnorderedList, true);
  add("Copyright Notice", kXMP_NS_DC, "rights", Form::LanguageAlternative, true);
  add("Copyright Info URL", kXMP_NS_XMP_Rights, "WebStatement", Form::Text, false);
  return fields;
}

// An empty packet is a success with empty fields, answered before the toolkit is needed.
bool FillFromPacket(std::vector<Field>& fields, const std::string& packet) {
  for (Field& f : fields)
    f.text.clear();
  if (packet.empty())
    return true;
  if (!XmpReady())
    return false;
  try {
    const SXMPMeta meta(packet.data(), static_cast<unsigned>(packet.size()));
    for (Field& f : fields)
      f.text = Read(meta, f);
  } catch (const XMP_Error&) {
    // A throw can come after some fields were read; clearing them again leaves no half-filled set.
    for (Field& f : fields)
      f.text.clear();
    return false;
  }
  return true;
}

// Starts from the given packet, so properties that no edited field names are carried over. On
// failure out keeps its old value, as it is assigned only after serializing has succeeded.
bool WriteToPacket(const std::vector<Field>& fields, const std::string& packet, std::string& out) {
  if (!XmpReady())
    return false;
  try {
    SXMPMeta meta;
    if (!packet.empty())
      meta.ParseFromBuffer(packet.data(), static_cast<unsigned>(packet.size()));
    for (const Field& f : fields)
      if (f.edited && !f.readOnly)
        Write(meta, f);
    std::string text;
    meta.SerializeToBuffer(&text, kXMP_UseCompactFormat, 0);
    out = std::move(text);
  } catch (const XMP_Error&) {
    return false;
  }
  return true;
}

// Blocks until the dialog closes. Only OK changes the request; Cancel, or a missing QApplication,
// returns false and leaves it as it was.
bool Run(Dialog& request) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
    return false;
  // find gives null for an id that is no widget of this process; the dialog then opens without a
  // parent.
  QWidget* parent = request.parentWindow != 0 ? QWidget::find(WId(request.parentWindow)) : nullptr;
  QDialog dialog(parent != nullptr ? parent->window() : nullptr);
  dialog.setObjectName(QStringLiteral("fileinfo"));
  dialog.setWindowTitle(Q(request.title.empty() ? std::string("File Info") : request.title));
  dialog.setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(&dialog);
  auto* tabs = new QTabWidget(&dialog);
  layout->addWidget(tabs);

  // Runs parallel to request.fields, so editors[i] always belongs to fields[i] whichever tab it
  // sits on.
  std::vector<QWidget*> editors(request.fields.size(), nullptr);
  // Tabs follow the first appearance of each panel: fields of panels A, B, A make tabs A and B,
  // with both A fields on the first.
  std::vector<std::string> panels;
  for (const Field& f : request.fields)
    if (std::find(panels.begin(), panels.end(), f.panel) == panels.end())
      panels.push_back(f.panel);
  for (const std::string& panel : panels) {
    auto* scroll = new QScrollArea(tabs);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* page = new QWidget(scroll);
    auto* form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (size_t i = 0; i < request.fields.size(); ++i) {
      const Field& f = request.fields[i];
      if (f.panel != panel)
        continue;
      QWidget* editor = MakeEditor(f, request.readOnly || f.readOnly, int(i), page);
      auto* label = new QLabel(Q(f.label) + QLatin1Char(':'), page);
      label->setBuddy(editor);
      form->addRow(label, editor);
      editors[i] = editor;
    }
    scroll->setWidget(page);
    tabs->addTab(scroll, Q(panel));
  }

  QLineEdit* templateName = nullptr;
  if (request.offerTemplateName && !request.readOnly) {
    auto* row = new QFormLayout();
    templateName = new QLineEdit(&dialog);
    templateName->setObjectName(QString::fromLatin1(kTemplateName));
    auto* label = new QLabel(QStringLiteral("Save as Template:"), &dialog);
    label->setBuddy(templateName);
    row->addRow(label, templateName);
    layout->addLayout(row);
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  // Plain buttons, as the programs' own dialogs have.
  for (QAbstractButton* button : buttons->buttons())
    button->setIcon(QIcon());
  if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) {
    ok->setDefault(true);
    ok->setAutoDefault(true);
  }
  dialog.resize(560, 460);
  for (QWidget* editor : editors)
    if (editor != nullptr && !request.readOnly) {
      editor->setFocus();
      break;
    }

  if (gShownHook != nullptr) {
    ShownHook hook = gShownHook;
    void* data = gShownData;
    // Queued because exec below does not return until the dialog closes: the call waits for its
    // event loop and so finds the dialog running. Hook and data are copied, so changing the
    // globals meanwhile has no effect.
    QMetaObject::invokeMethod(&dialog, [hook, data, &dialog] { hook(&dialog, data); }, Qt::QueuedConnection);
  }
  if (dialog.exec() != QDialog::Accepted)
    return false;
  for (size_t i = 0; i < request.fields.size(); ++i) {
    if (editors[i] == nullptr)
      continue;
    Field& f = request.fields[i];
    const QByteArray now = EditorText(editors[i]).toUtf8();
    const std::string text(now.constData(), size_t(now.size()));
    // Only a text that differs is marked, which is what lets WriteToPacket leave the other
    // properties alone. A mark set before the dialog ran is not cleared.
    if (text != f.text) {
      f.text = text;
      f.edited = true;
    }
  }
  if (templateName != nullptr) {
    const QByteArray name = templateName->text().trimmed().toUtf8();
    request.templateName.assign(name.constData(), size_t(name.size()));
  }
  return true;
}

} // namespace plat::fileinfo
