#pragma once
// The About box of every program: the suite's icon, the program's name as product name, the lines
// of its description's about text (publisher, version and date) and OK.
#include <QDialog>

class QLabel;

namespace qor {

struct ProgramDescription;
class TBoutonOK;

class TfrmAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAboutBox(const ProgramDescription& program, QWidget* parent = nullptr);

    // Creates the box, shows it modally and releases it.
    static int Afficher(const ProgramDescription& program, QWidget* parent = nullptr);

    QLabel* ProductName = nullptr;
    QList<QLabel*> Lines;
    TBoutonOK* BoutonOK = nullptr;
};

}  // namespace qor
