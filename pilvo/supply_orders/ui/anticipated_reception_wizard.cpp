/*
 * Runs the five-page wizard that receives anticipated supply orders from a transfer folder.
 * Leaving the folder page reads and checks the folder into controle_; the printed list and the
 * final reception both work from that stored result, so the check has to come first. The flag
 * imprime_ links the steps: a new check clears it, a completed preview sets it, and the list page
 * cannot be left while it is false. Executer() then performs the reception and prepares the texts
 * of the last page.
 */
#include "pilvo/supply_orders/ui/anticipated_reception_wizard.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/program_description.h"
#include "framework/receptions.h"
#include "framework/report_heading.h"
#include "framework/transfers.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::supply_orders {

// Both data modules are built on the main module and the current session, so dmMain() must already
// return a module when the wizard is created. The five pages are created in the order of their
// indexes, 0 to 4. ChangementPage() and ControlePage() test those numbers, so inserting or moving
// a page means changing them too.
TfrmAssistRecepApproAnt::TfrmAssistRecepApproAnt(QWidget* owner)
    : TfrmAssistantDossier(owner),
      receptions_(std::make_unique<TdmReceptions>(*dmMain(), ContexteSession())),
      dm_(std::make_unique<TdmAssistRecepApproAnt>(*dmMain(), ContexteSession())) {
    setObjectName(QStringLiteral("frmAssistRecepApproAnt"));
    // The set's files go with the wizard.
    SetFichiersTravail(FichiersAppro(true));
    QVBoxLayout* l = nullptr;
    QWidget* p1 = NouvellePageAssistant(pcReception, l);
    for (const char* t : {"Cet assistant va vous guider pour réceptionner les approvisionnements anticipés.",
                          "Avant d'effectuer la réception, assurez-vous que vous avez bien affecté des services aux séries.",
                          "Sinon, quittez l'assistant."})
        l->addWidget(new QLabel(QString::fromUtf8(t), p1));
    l->addStretch();

    QWidget* p2 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Indiquez le dossier de transfert ."), p2));
    l->addWidget(new QLabel(QStringLiteral("Dossier de Transfert"), p2));
    AjouterLigneDossier(p2, l, QStringLiteral("&Parcourir"));
    l->addStretch();

    QWidget* p3 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Cliquez sur \"Editer\" pour voir les approvisionnements à réceptionner."), p3));
    l->addWidget(new QLabel(QStringLiteral("Vous devez les éditer pour pouvoir effectuer la réception."), p3));
    // The labels kept in dossiers_ belong to their pages through Qt's parent link; the list merely
    // points to them so that ChangementPage() can write the folder on all three pages at once.
    dossiers_ << new QLabel(p3);
    l->addWidget(dossiers_.back());
    btVisualiser = new QPushButton(QStringLiteral("&Editer"), p3);
    l->addWidget(btVisualiser);
    l->addStretch();

    QWidget* p4 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Cliquez sur \"Terminer\"  pour  réceptionner les approvisionnements anticipés."), p4));
    dossiers_ << new QLabel(p4);
    l->addWidget(dossiers_.back());
    l->addStretch();

    QWidget* p5 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("La réception est terminée "), p5));
    dossiers_ << new QLabel(p5);
    l->addWidget(dossiers_.back());
    lbMarches = new QLabel(QStringLiteral("Pensez à saisir les affectations de marché des approvisionnements,\n"
                                          "(Les approvisionnements anticipés sont modifiables)."),
                           p5);
    // Both notices start hidden. ControlePage() decides on the first and Executer() on the second,
    // once their conditions are known.
    lbMarches->setVisible(false);
    l->addWidget(lbMarches);
    lbSeriesPleines = new QLabel(p5);
    lbSeriesPleines->setWordWrap(true);
    lbSeriesPleines->setVisible(false);
    l->addWidget(lbSeriesPleines);
    l->addStretch();

    fdRepCG->SetTitle(QStringLiteral("Sélectionnez le dossier de réception."));
    connect(btVisualiser, &QPushButton::clicked, this, guarded([this] { btVisualiserClick(); }));
    GoToPage(0);
}

// Defined here rather than in the header because the header just forward-declares TdmReceptions,
// and unique_ptr needs the complete type to delete it.
TfrmAssistRecepApproAnt::~TfrmAssistRecepApproAnt() = default;

// Prepares the page being shown: its help number, a proposed folder on page 1, the folder labels,
// and the state of the Next button on page 2.
void TfrmAssistRecepApproAnt::ChangementPage(int p) {
    // Pages 0 to 4 map to help contexts 3251 to 3255, so page 2 gives 3253.
    if (p >= 0 && p < 5) SetHelpContext(3251 + p);
    // A folder is proposed just while the field is empty, so coming back to this page does not
    // overwrite what the user chose. The proposal starts from the last of the previous year's
    // sections and is dropped if that section list is empty, no root is found, or the folder does
    // not exist on disk.
    if (p == 1 && edDossier->text().isEmpty()) {
        const QStringList sections = currentProgram().previousYearSections;
        const QString racine = sections.isEmpty() ? QString() : dmMain()->RepTmpPrecedent(sections.back());
        if (!racine.isEmpty()) {
            const QString d = DossierStandardTransfert(racine, ContexteSession().etablissementId, TypeTransfertAppro());
            if (QDir(d).exists()) edDossier->setText(d);
        }
    }
    for (QLabel* l : dossiers_) l->setText(edDossier->text());
    // The list must be printed before the reception goes on.
    if (p == 2) btNext->setEnabled(imprime_);
}

// Answers whether the page may be left. Page 2 depends on the preview having been completed, page
// 1 runs the whole folder check, and the other pages have no condition.
bool TfrmAssistRecepApproAnt::ControlePage(int p) {
    if (p == 2) return imprime_;
    if (p != 1) return true;
    const QString dossier = DossierRenseigne(QStringLiteral("Renseignez le dossier de transfert"));
    if (dossier.isEmpty()) return false;
    // The result is kept for the list, the reception and the notices, so it must come from the
    // folder now in the field. It is computed again each time this check is passed through, which
    // also covers a user who goes back and picks another folder.
    controle_ = dm_->Controler(*receptions_, dossier, NouveauDossierTravail(QStringLiteral("APPRO")));
    // Cleared before the refusal test: a list printed for an earlier check must not open the way
    // to receiving this one, even if the new folder is refused.
    imprime_ = false;
    if (AvertirRefus(controle_.refus)) return false;
    const bool suit = dm_->SuitCommandePublique();
    // The question is asked when the folder brings market data but the establishment does not
    // follow public procurement. Yes keeps the user on this page, with a message saying to close
    // the wizard and fill in the settings first; any other answer goes on without them.
    if (controle_.marchesPresent && !suit &&
        MessageDlgQOR(QStringLiteral("Voulez-vous suivre l'EPA\rdans l'exercice en cours ?"), mtConfirmation, mbYesNo, 0) ==
            mrYes) {
        MessageDlgQOR(QStringLiteral("Fermer l'assistant pour renseigner les paramètres établissement\r(suivi de la "
                                     "commande publique)."),
                      mtInformation, mbOKOnly, 0);
        return false;
    }
    // The opposite case: procurement is followed here but the folder has no market data, so the
    // last page reminds the user to enter it. It is set on every successful check, so a reminder
    // from a previous folder does not linger.
    lbMarches->setVisible(!controle_.marchesPresent && suit);
    return true;
}

// Works on controle_ as ControlePage() left it, without reading the folder field again. The
// outcome stays in resultat_ for callers to consult.
void TfrmAssistRecepApproAnt::Executer() {
    resultat_ = dm_->Receptionner(controle_);
    if (resultat_.messageMarches)
        MessageDlgQOR(QStringLiteral("Les informations sur les marchés n'ont pas été récupérées. Vous devrez les compléter "
                                     "dans les approvisionnements en attente ou en saisie des approvisionnements."),
                      mtInformation, mbOKOnly, 0);
    // A series whose numbering is full keeps its order out: named on the last page.
    lbSeriesPleines->setText(QStringLiteral("Approvisionnements non réceptionnés (numérotation de la série complète) : ") +
                             resultat_.seriesPleines.join(QStringLiteral(", ")));
    lbSeriesPleines->setVisible(!resultat_.seriesPleines.isEmpty());
    RafraichirMenusPrincipaux();
}

// The list of the received orders, one group per order: a row per article line or budget line
// (whichever the order has more of), the order's own values on its first row only, each budget line's
// service with the check that refused it under it; the group's total and whether it is admissible.
std::unique_ptr<report::Report> TfrmAssistRecepApproAnt::CreerEtat() const {
    using P = TdmApprovisionnementsAnticipes::ParametreRecu;
    const auto libelle = [this](P quoi, std::int64_t id) { return dm_->LibelleRecu(quoi, id); };
    const QStringList colonnes{"CLE",      "NUMERO", "SERVICE",  "FOURNISSEUR", "DESTINATAIRE", "LIVRAISON", "ARTICLE",
                               "REMISE",   "PRIXTTC", "QUANTITE", "MONTANT",     "MESSAGE",      "ADMISSIBLE"};
    auto source = std::make_unique<report::TableDataSource>(colonnes);
    for (const TApproRecu& a : controle_.appros) {
        const QString serie = libelle(P::Serie, a.serieId);
        // A series without a usable label makes the whole number unknown, since the number alone
        // would not identify the order. With series "A" and number "12" the cell reads "A - 12".
        const QString numero = serie.isEmpty() || serie == QLatin1String("Inconnu") ? QStringLiteral("Inconnu")
                                                                                     : serie + QStringLiteral(" - ") + a.numero;
        const QString four = a.fourId > 0 ? libelle(P::Fournisseur, a.fourId)
                                          : QStringLiteral("Inconnu");
        const QString dest = a.destId > 0 ? libelle(P::Destinataire, a.destId)
                                          : QStringLiteral("Inconnu");
        const QString livraison = libelle(P::PointLivraison, a.ptLivrId);
        const QString message = libelle(P::Message, a.messId);
        // The order id is the grouping key. The rows of an order are added one after the other
        // with the same key, which keeps them in a single group.
        const QVariant cle = QVariant::fromValue(static_cast<qlonglong>(a.approId));
        // Every row carries the order's admissibility, which its group's foot prints.
        const QString admissible = a.manque.isEmpty() ? QStringLiteral("oui") : QStringLiteral("non");
        // With 3 article lines and 2 budget lines n is 3, and the third row has no service. The
        // floor of 1 gives an order with neither kind of line a row of its own, so it still
        // appears in the list.
        const size_t n = std::max<size_t>({a.lignes.size(), a.imputations.size(), 1});
        for (size_t i = 0; i < n; ++i) {
            // Cells start as empty variants, so a column with nothing to show on this row stays
            // blank. The indexes used below are positions in colonnes and must follow any change
            // to that list.
            std::vector<QVariant> ligne(static_cast<size_t>(colonnes.size()));
            ligne[0] = cle;
            ligne[12] = admissible;
            if (i == 0) {
                ligne[1] = numero;
                ligne[3] = four;
                ligne[4] = dest;
                ligne[5] = livraison;
                ligne[11] = message;
            }
            if (i < a.imputations.size()) ligne[2] = a.imputations[i].service;
            if (i < a.lignes.size()) {
                const TLigneApproRecue& l = a.lignes[i];
                // A catalogue article prints its catalogue label; a line without an article id
                // falls back on its own text, then on "Inconnu".
                ligne[6] = l.artId > 0 ? libelle(P::Article, l.artId)
                                       : l.libelle.isEmpty() ? QStringLiteral("Inconnu") : l.libelle;
                ligne[7] = QVariant::fromValue(l.remise);
                ligne[8] = QVariant::fromValue(l.prixuttc);
                // A quantity as typed: its decimals only when it has some.
                QString quantite = l.quantite.toString(4);
                // "12.5000" becomes "12.5", and "10.0000" loses its zeros, then the point, giving
                // "10". Testing for the point on each turn stops the loop there, so the zero of
                // "10" is kept.
                while (quantite.contains(QLatin1Char('.')) && (quantite.endsWith(QLatin1Char('0')) || quantite.endsWith(QLatin1Char('.'))))
                    quantite.chop(1);
                ligne[9] = quantite;
                ligne[10] = QVariant::fromValue(l.montant);
            }
            source->addRow(ligne);
            // The refusal goes on an extra row right after the refused budget line, in the service
            // column. It repeats the key to stay in the order's group and carries no amount. In
            // the example above, a refusal at index 1 gives four rows in all.
            if (static_cast<int>(i) == a.imputationRefusee) {
                std::vector<QVariant> note(static_cast<size_t>(colonnes.size()));
                note[0] = cle;
                note[2] = a.manque;
                note[12] = admissible;
                source->addRow(note);
            }
        }
    }
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu/Impression des approvisionnements anticipés en attente de réception "));
    r->setDocumentName(QStringLiteral("Approvisionnements anticipés en attente de réception"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(7);
    r->setDefaultFont(police);
    // The report takes ownership of the source, so all rows must have been added before this
    // point.
    r->setDataSource(std::move(source));
    AjouterEntetePage(*r, TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId),
                      QStringLiteral("Approvisionnements anticipés en attente de réception"), QStringLiteral("EXERCICE : "),
                      TStyleEntete::AcademieDe);
    report::Band& titres = r->addBand(report::BandKind::ColumnHeader);
    // Thirteen edges bound twelve columns: column c runs from x[c] to x[c + 1], so column 6 goes
    // from 178 to 191. Titles, detail fields and group foot all use these edges and stay aligned
    // when one is moved.
    const double x[] = {0, 22, 50, 84, 112, 138, 178, 191, 211, 226, 246, 272, 284};
    const std::pair<const char*, const char*> libelles[] = {
        {"Numéro", ""},        {"Service", ""},     {"Fournisseur", ""},     {"Destinataire", ""},
        {"Point de livraison", ""}, {"Articles", ""}, {"Remise", "(%)"},   {"Prix unitaire ", "TTC "},
        {"Quantité", ""},      {"Montant", "TTC"},  {"Message", ""},         {"Admis-", "sible"}};
    for (int c = 0; c < 12; ++c) {
        const QRectF haut(x[c], 0, x[c + 1] - x[c], 4);
        titres.addText(QString::fromUtf8(libelles[c].first), haut).setBold(true);
        // A title in two parts puts the second 4 units under the first, which is why the band is 9
        // high.
        if (*libelles[c].second)
            titres.addText(QString::fromUtf8(libelles[c].second), haut.translated(0, 4)).setBold(true);
    }
    titres.setHeight(9);
    // The sum restarts with each order. The group name given here must match the one used to
    // create the group below, and "total" the variable printed in the foot.
    r->addSum(QStringLiteral("total"), QStringLiteral("MONTANT")).resetOnGroup(QStringLiteral("appro"));
    report::Group& g = r->addGroup(QStringLiteral("appro"), QStringLiteral("CLE"));
    g.header().setVisible(false);
    report::Band& ligne = r->addBand(report::BandKind::Detail);
    const char* champs[] = {"NUMERO",   "SERVICE",  "FOURNISSEUR", "DESTINATAIRE", "LIVRAISON", "ARTICLE",
                            "REMISE",   "PRIXTTC",  "QUANTITE",    "MONTANT",      "MESSAGE"};
    // Eleven fields for twelve titles: the last column, admissibility, is printed once per order
    // in the group foot.
    for (int c = 0; c < 11; ++c) {
        // The quantity, column 8, gets no mask because it was already formatted as text when the
        // row was built.
        const QString masque = c == 6 ? QStringLiteral("0.00") : c == 7 || c == 9 ? MasqueMontantEdition() : QString();
        auto& champ = ligne.addField(QString::fromLatin1(champs[c]), QRectF(x[c], 0, x[c + 1] - x[c] - 1, 4), masque);
        if (c >= 6 && c <= 9) champ.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    ligne.setHeight(4.5);
    report::Band& pied = g.footer();
    // The caption sits under the quantity column and the total under the amounts, with the same
    // 1-unit gap and right alignment as the detail, so the figures line up.
    pied.addText(QStringLiteral("Total :"), QRectF(x[8], 0.5, x[9] - x[8], 4));
    pied.addVariable(QStringLiteral("total"), report::VariableView::Current, QRectF(x[9], 0.5, x[10] - x[9] - 1, 4),
                     MasqueMontantEdition())
        .setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pied.addField(QStringLiteral("ADMISSIBLE"), QRectF(x[11], 0.5, x[12] - x[11], 4));
    pied.setHeight(6);
    return r;
}

// The list is built afresh from controle_ at each click. If the preview returns false, imprime_
// keeps its value and a first-time user still cannot go on.
void TfrmAssistRecepApproAnt::btVisualiserClick() {
    auto etat = CreerEtat();
    if (report::ui::preview(*etat, this)) {
        imprime_ = true;
        // ChangementPage() sets this button on arrival at the page; the user is already there, so
        // it has to be enabled directly.
        btNext->setEnabled(true);
    }
}

// Ties the action name to the wizard. The main menus are refreshed once the modal wizard has
// returned, in addition to the refresh made by Executer().
void RegisterAnticipatedReceptionWindow() {
    TMainForm::RegisterOpener(QStringLiteral("ActionApproReception"), [](const ActionDef& action, TFormMode mode) {
        // Receiving writes: read-write access only.
        if (mode != fmReadWrite) return;
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistRecepApproAnt>(
            action.windowCaption.isEmpty() ? QStringLiteral("Réception des approvisionnements anticipés") : action.windowCaption);
        RafraichirMenusPrincipaux();
    });
}

}  // namespace qor::pilvo::supply_orders
