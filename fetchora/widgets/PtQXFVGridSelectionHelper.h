// PtQXFVGridSelectionHelper.h - keyboard moves over the banner grid, and the one-line editor of a
// group's custom name.
#ifndef FETCHORA_WIDGETS_PTQXFVGRIDSELECTIONHELPER_H
#define FETCHORA_WIDGETS_PTQXFVGRIDSELECTIONHELPER_H

#include "fetchora/widgets/PtSelection.h"

#include <QLineEdit>

// Moves the selection over a grid with group banners: it skips the media
// of collapsed groups and never lands on a banner. First and last are the
// plain grid's (hidden media are not skipped there).
class PtQXFVGridSelectionHelper : public PtVGridSelectionHelper {
public:
  PtQXFVGridSelectionHelper(PtSelection* selection, const PtVGridLayoutCalculator* calculator)
      : PtVGridSelectionHelper(selection, calculator) {}

  unsigned left(const GridIndexDescription& firstVisible, bool extend) override;
  unsigned right(const GridIndexDescription& firstVisible, bool extend) override;
  unsigned moveSelectionDown(const GridIndexDescription& lastVisible, bool extend,
                             int distance) override;
  unsigned moveSelectionUp(const GridIndexDescription& firstVisible, bool extend,
                           int distance) override;

private:
  // Without an anchor: selects the media of the given position alone; a
  // banner stands for the first media shown after it (the last one shown
  // before it when moving down). False when there is an anchor.
  bool startWithoutAnchorAt(const GridIndexDescription& desc, bool down, unsigned& result);
  bool isVisible(unsigned index) const;
};

// A line edit in which Return and Enter end the edit (signalReturnFocus)
// instead of reaching the line edit, and Escape does nothing.
class PtEnterKeyEaterLineEdit : public QLineEdit {
  Q_OBJECT

public:
  PtEnterKeyEaterLineEdit(QWidget* parent, const char* name);

signals:
  void signalReturnFocus();

protected:
  void keyPressEvent(QKeyEvent* event) override;
};

#endif
