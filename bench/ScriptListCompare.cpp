// ScriptListCompare.cpp - a script list box filled with COUNT rows and
// repainted, beside a QListWidget filled and repainted the same way.
//
// Both live in windows shown on the offscreen platform (run with
// QT_QPA_PLATFORM=offscreen). Timed, best of five rounds each, every round
// in a new window:
//   (a) the rows added through the element API (the list element's
//       addItems, one "item" per text, as the script's "add" makes them),
//       then one paint of the window;
//   (b) QListWidget::addItem per text, then QWidget::repaint; the list
//       defers its layout, so this measures no row and draws none;
//   (d) (b) with QListView::doItemsLayout() before the repaint, so every
//       row is measured and the shown rows are drawn;
//   (c) (a) made by a script: a loop of l.add('item', text), then the paint.
// Both sides size every row and draw the shown ones: ours gives each row
// its height and keeps the column as wide as the widest row, measuring
// the text of a row that could widen the column as it is added and the
// others' when a width is next read (here, never).
//
// Usage: script-list-compare [COUNT] (default 10,000).
// Printed: the four times, (a) / (b) and (a) / (d) (goal at most 1).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QListWidget>

#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWin.h"
#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/nbcore/Error.h"
#include "wendlin/carbon/OSWendlin.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/types/ListElements.h"
#include "wendlin/views/ViewCreators.h"
#include "wendlin/views/WindowWidget.h"

using namespace Wendlin;
using NbCore::String;
using Clock = std::chrono::steady_clock;

namespace {

RiReravi::Engine* gEngine = nullptr;

int32_t NoScriptMethod(void*, const NbCore::Variant&, const char*, const NbCore::Array&, NbCore::Variant&,
                       NbCore::Error*) {
  return 7;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

bool Run(const std::string& text, NbCore::Variant* out = nullptr) {
  NbCore::Variant result;
  if (!gEngine->evaluate(String(text.c_str()), out ? out : &result, 0, 0, 0, nullptr, 0)) {
    std::fprintf(stderr, "script-list-compare: script error %d %s\n", gEngine->getErrorInfo().code,
                 gEngine->getErrorInfo().message.encode().c_str());
    gEngine->clearError();
    return false;
  }
  return true;
}

ElementBase* ElementOf(const char* name) {
  NbCore::Variant v;
  if (!Run(name, &v) || !v.getLiveObject()) {
    return nullptr;
  }
  return static_cast<ElementBase*>(v.getLiveObject()->getAs(kElementID));
}

/// A shown window holding an empty list box l.
ListElementBase* NewList() {
  if (!Run("var w = new Window('window', 'Rows', [40, 40, 440, 640]); var l = w.add('listbox', [10, 10, 390, 590]);"
           "w.show();")) {
    return nullptr;
  }
  ElementBase* list = ElementOf("l");
  return list ? static_cast<ListElementBase*>(list->getAs(kListBoxElementID)) : nullptr;
}

void Paint() {
  if (ElementBase* window = ElementOf("w")) {
    if (auto* widget = dynamic_cast<MacOS_WindowWidget*>(window->widget())) {
      widget->paint();
    }
  }
}

/// (a): the element API; (c) with script true.
double FillOurs(int count, bool script) {
  ListElementBase* list = NewList();
  if (!list) {
    return -1;
  }
  NbCore::Array texts;
  for (int i = 0; i < count; ++i) {
    texts.append(NbCore::Variant(String(("Row " + std::to_string(i)).c_str())));
  }
  const std::string loop = "for (var i = 0; i < " + std::to_string(count) + "; i++) l.add('item', 'Row ' + i);";
  const Clock::time_point start = Clock::now();
  if (script) {
    Run(loop);
  } else {
    list->addItems(texts);
  }
  Paint();
  const double seconds = Seconds(Clock::now() - start);
  Run("w.close(); w = null; l = null;");
  return seconds;
}

/// (b) and, with layout, (d): Qt's list widget.
double FillQt(int count, bool layout) {
  QListWidget widget;
  widget.resize(380, 580);
  widget.show();
  std::vector<QString> texts;
  for (int i = 0; i < count; ++i) {
    texts.push_back(QString::fromStdString("Row " + std::to_string(i)));
  }
  const Clock::time_point start = Clock::now();
  for (const QString& text : texts) {
    widget.addItem(text);
  }
  if (layout) {
    widget.doItemsLayout();
  }
  widget.repaint();
  widget.viewport()->repaint();
  return Seconds(Clock::now() - start);
}

} // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  plat::InitEventLoop(argc, argv, true);
  installViewWidgets();
  const HostParameters parameters;
  HostCallbacks callbacks;
  callbacks.invokeScriptMethod = &NoScriptMethod;
  auto* wendlin = new OSWendlin(&parameters, &callbacks);
  NbCore::Error error;
  if (const int32_t code = wendlin->start(&error)) {
    std::fprintf(stderr, "script-list-compare: the toolkit did not start (%d)\n", code);
    wendlin->release();
    return 1;
  }
  wendlin->defineApplicationFont(String("dialog"), String("DejaVu Sans:12"), nullptr);
  wendlin->defineApplicationFont(String("window"), String("DejaVu Sans:12"), nullptr);
  gEngine = RiReravi::Engine::createEngine(0x10000);
  double ours = 1e9, qt = 1e9, laidOut = 1e9, script = 1e9;
  for (int round = 0; round < 5; ++round) {
    const double a = FillOurs(count, false);
    const double b = FillQt(count, false);
    const double d = FillQt(count, true);
    const double c = FillOurs(count, true);
    if (a < 0 || c < 0) {
      std::fprintf(stderr, "script-list-compare: no list box\n");
      return 1;
    }
    ours = std::min(ours, a);
    qt = std::min(qt, b);
    laidOut = std::min(laidOut, d);
    script = std::min(script, c);
  }
  std::printf("rows: %d\n", count);
  std::printf("(a) element API fill + paint: %.4f s\n", ours);
  std::printf("(b) QListWidget fill + repaint: %.4f s\n", qt);
  std::printf("(d) QListWidget fill + layout + repaint: %.4f s\n", laidOut);
  std::printf("(c) script fill + paint: %.4f s\n", script);
  std::printf("(a) / (b): %.2f\n", qt > 0 ? ours / qt : 0.0);
  std::printf("(a) / (d): %.2f (goal at most 1)\n", laidOut > 0 ? ours / laidOut : 0.0);
  gEngine->release();
  wendlin->terminate(nullptr);
  wendlin->release();
  return 0;
}
