#pragma once
// What the rights dialogs share: the row of the suite's OK, Cancel (or Close) and Help buttons.
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace qor::torvane::rights {

struct RangeeBoutons {
    QHBoxLayout* rangee;
    QPushButton* ok;
    QPushButton* annuler;
    QPushButton* aide;
};
// OK closes nothing by itself (the dialog connects it); Cancel rejects; Help shows the context.
RangeeBoutons BoutonsDialogue(QDialog* dialog, int helpContext);

}  // namespace qor::torvane::rights
