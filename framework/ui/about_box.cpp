/*
 * Builds a modal box from a program description and returns the result of running it. The about
 * text is split into lines: the first becomes the bold product name, the others plain labels below
 * it, beside a 48 by 48 icon.
 */
#include "framework/ui/about_box.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "framework/program_description.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/icons.h"
#include "framework/ui/standard_buttons.h"

namespace qor {

TfrmAboutBox::TfrmAboutBox(const ProgramDescription& program, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAboutBox"));
    setWindowTitle(QStringLiteral("A propos"));
    setModal(true);
    // The description's text: the product's name on its first line ("%1" is the program's title),
    // then the publisher, the version and its date.
    QStringList lines = (program.aboutText.contains(QLatin1String("%1")) ? program.aboutText.arg(program.title)
                                                                         : program.aboutText)
                            .split(QLatin1Char('\n'));
    // takeFirst removes the name from the list, so the loop below does not show it a second time.
    // An empty first line gives way to the program's title.
    const QString product = lines.isEmpty() || lines.first().isEmpty() ? program.title : lines.takeFirst();

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    const QIcon application = QApplication::windowIcon();
    // A null QIcon would yield an empty pixmap, so the suite's icon replaces it.
    icon->setPixmap((application.isNull() ? IconeSuite() : application).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    ProductName = new QLabel(product, this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont bold = ProductName->font();
    bold.setBold(true);
    ProductName->setFont(bold);
    texts->addWidget(ProductName);
    for (const QString& line : lines) {
        auto* l = new QLabel(line, this);
        texts->addWidget(l);
        Lines << l;
    }
    texts->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(12);
    top->addLayout(texts, 1);

    BoutonOK = new TBoutonOK(this);
    BoutonOK->setDefault(true);
    auto* foot = new QHBoxLayout;
    foot->addStretch();
    foot->addWidget(BoutonOK);
    foot->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(foot);
    setSizeGripEnabled(false);
}

int TfrmAboutBox::Afficher(const ProgramDescription& program, QWidget* parent) {
    // The box lives on the stack and takes its child widgets with it on return, so
    // ExecuterDialogue has to run the dialog to its end.
    TfrmAboutBox box(program, parent);
    return ExecuterDialogue(box);
}

}  // namespace qor
