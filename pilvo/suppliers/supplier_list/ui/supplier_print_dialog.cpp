#include "pilvo/suppliers/supplier_list/ui/supplier_print_dialog.h"

#include <QMessageBox>

namespace qor::pilvo {

TImpApFournisseurs::TImpApFournisseurs(TdmFournisseurs& dm, const TabSelectionFournisseurs& tab, const QString& texte,
                                       const ConditionList& conditions, QWidget* parent)
    : QDialog(parent), dm_(dm), tab_(tab), texte_(texte), conditions_(conditions) {
    setWindowTitle(QStringLiteral("Impression des fournisseurs"));
}

TImpApFournisseurs::~TImpApFournisseurs() = default;

int TImpApFournisseurs::ShowCreateModal(TdmFournisseurs& dm, const TabSelectionFournisseurs& tab, const QString& texte,
                                        const ConditionList& conditions, QWidget* parent) {
    TImpApFournisseurs dlg(dm, tab, texte, conditions, parent);
    QMessageBox::information(parent, dlg.windowTitle(), QStringLiteral("Pas encore disponible."));
    return QDialog::Rejected;
}

}  // namespace qor::pilvo
