/*
 * Lets the user pick one of four statements and sends it to the preview. ShowCreateModal builds
 * the data module and the dialog, Preparer stores the lines, sort and version to print, and the OK
 * button runs ImprimerEtat, which computes the chosen statement and passes it to ApercuEtat.
 * Preparer has to run before OK can print anything meaningful.
 */
#include "pilvo/suppliers/procurement_forecast/ui/statements_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::procurement_forecast {

void ApercuEtat(report::Report& etat, report::Report* suivant, QWidget* parent) {
    // Both are laid out before anything shows, so a failed computation prints nothing.
    auto document = etat.render();
    // Remains null when there is no follower, and is passed on that way.
    std::shared_ptr<const report::Document> documentSuivant;
    if (suivant) documentSuivant = suivant->render();
    report::ui::previewWithFollower(etat, document, suivant, documentSuivant, parent);
}

TfrmEditionCommandePublique::TfrmEditionCommandePublique(TdmEditionCommandePublique& dm, QWidget* parent)
    : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("frmEditionCommandePublique"));
    setWindowTitle(QStringLiteral("Impression des états de la commande publique"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setMinimumWidth(420);
    auto* groupe = new QGroupBox(this);
    auto* v = new QVBoxLayout(groupe);
    rgSelectionEtat = new QButtonGroup(this);
    int i = 0;
    for (const char* t : {"Etat prévisionnel", "Tableau comparatif", "Récapitulatif des marchés", "Ventilation des dépenses"}) {
        auto* r = new QRadioButton(QString::fromUtf8(t), groupe);
        // The ids 0 to 3 follow the order of the titles and are the case labels in ImprimerEtat,
        // so both must change together.
        rgSelectionEtat->addButton(r, i++);
        v->addWidget(r);
    }
    // One button is checked from the start, so checkedId() does not return -1.
    rgSelectionEtat->button(0)->setChecked(true);
    const TPiedDialogue pied = PiedOKAnnulerAide(this);
    auto* BoutonOK = pied.BoutonOK;
    auto* BoutonAnnuler = pied.BoutonAnnuler;
    auto* BoutonAide = pied.BoutonAide;
    auto* l = new QVBoxLayout(this);
    l->addWidget(groupe);
    l->addLayout(pied.ligne);
    // accept() comes last: an exception during printing skips it, and OK does not close the
    // dialog.
    connect(BoutonOK, &QPushButton::clicked, this, guarded([this] {
                ImprimerEtat();
                accept();
            }));
    connect(BoutonAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(BoutonAide, &QPushButton::clicked, this, [] { ShowHelpContext(2882); });
}

int TfrmEditionCommandePublique::ShowCreateModal(TdmMain& main, const SessionContext& session,
                                                 const TRequeteLignes& requete, int selection, int tri,
                                                 std::int64_t version) {
    // Declared before the dialog, which keeps only a reference to it and must be destroyed first.
    TdmEditionCommandePublique dm(main, session);
    TfrmEditionCommandePublique d(dm);
    d.Preparer(requete, selection, tri, version);
    return d.exec();
}

void TfrmEditionCommandePublique::Preparer(const TRequeteLignes& requete, int selection, int tri,
                                           std::int64_t version) {
    requete_ = requete;
    selection_ = selection;
    tri_ = tri;
    version_ = version;
}

void TfrmEditionCommandePublique::ImprimerEtat() {
    const TEntetePage entete = TEntetePage::Courant();
    switch (rgSelectionEtat->checkedId()) {
        case 0: {
            // Works on a copy, so that the extra condition does not stay in requete_ for another
            // print. The text is appended as it is, so the request must end where an AND can
            // follow and must know the alias NV.
            TRequeteLignes r = requete_;
            // Leaves out the lines whose forecast is zero.
            r.sql += QStringLiteral(" AND NV.SEUIL_EPCP <> 0");
            auto etat = dm_.InitialiseEtatPrev(r, QStringLiteral("P"), QStringLiteral(" "), version_, tri_, selection_, entete);
            ApercuEtat(*etat, nullptr, this);
            break;
        }
        case 1: {
            auto t = dm_.InitialiseTabComp(requete_, selection_, version_, entete);
            // The recap remains owned by t, which outlives the call, and follows the table in the
            // preview.
            ApercuEtat(*t.tableau, t.recap.get(), this);
            break;
        }
        case 2: {
            auto etat = dm_.InitialiseEtatPrev(requete_, QStringLiteral("R"), QStringLiteral(" "), version_, tri_, selection_, entete);
            ApercuEtat(*etat, nullptr, this);
            break;
        }
        case 3: {
            auto etat = dm_.InitialiseVentDep(version_, entete);
            ApercuEtat(*etat, nullptr, this);
            break;
        }
        default:
            break;
    }
}

}  // namespace qor::pilvo::procurement_forecast
