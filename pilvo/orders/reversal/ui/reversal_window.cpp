/*
 * Adapts the shared slip window to reversal orders. FamilleReversement answers the window's
 * virtual calls by forwarding them to one TdmBordereauxReversement, which it owns, while textes()
 * supplies the captions, log tags and help numbers. Two flags steer the output: epcp_, fixed at
 * construction, tells whether market information is offered at all, and marche_ remembers whether
 * the general or the market form was chosen last. ChoisirListe or ChoisirInformation therefore has
 * to set marche_ before a list is built or an extraction runs. RegisterReversalWindows ties two
 * actions to ShowCreate, which turns a failed opening into a log entry and a null pointer.
 */
#include "pilvo/orders/reversal/ui/reversal_window.h"

#include <QDateEdit>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "pilvo/expenses/mandating/ui/reversal_order_dialog.h"
#include "pilvo/expenses/print_options/print_option_rules.h"
#include "pilvo/expenses/print_options/ui/print_option_dialog.h"
#include "platform/report/dataset_source.h"

namespace qor::pilvo::reversal {

namespace {

using T = QString;
using orders::TEntreeSelection;
using orders::TGenreCritere;

// Copies the window's selection field by field into the data module's own type. bordereauId is
// left at its default here; ListeDuBordereau sets it afterwards to narrow the list to one slip. A
// field added to the window's selection has to be copied here too, or the queries do not see it.
TSelectionReversements selection(const orders::TSelectionOrdres& s) {
    TSelectionReversements r;
    r.type = s.type;
    r.valeur = s.valeur;
    r.tri = s.tri;
    r.debut = s.debut;
    r.fin = s.fin;
    r.conditions = s.conditions;
    r.criteres = s.criteres;
    r.operateurs = s.operateurs;
    return r;
}

// Looks at the selection in force: its type first, then, for the advanced selection alone, its
// conditions. Conditions still stored under another type do not count, so srCompte with a kept
// condition on a domain gives false.
bool porteSurDomaineOuActivite(const orders::TSelectionOrdres& s) {
    if (s.type == srDomaine || s.type == srActivite) return true;
    if (s.type != srAvancee) return false;
    for (const objConditionSelection& c : s.conditions) {
        // critere is an index into criteres. An index outside the list, such as -1, or 9 when
        // there are 9 criteria, is skipped instead of being read out of bounds.
        if (c.critere < 0 || c.critere >= static_cast<int>(s.criteres.size())) continue;
        const QString& l = s.criteres[static_cast<size_t>(c.critere)].libelle;
        if (l == QLatin1String("Domaine") || l == QLatin1String("Activite")) return true;
    }
    return false;
}

// A condition of the advanced selection on a service, a domain or an activity, kept while another
// selection is in force: the extraction then stays on the market information.
bool conditionAnalytiqueHorsAvancee(const orders::TSelectionOrdres& s) {
    // The advanced selection applies its own conditions and keeps both kinds of information, so it
    // is ruled out first. With srTout in force and a condition on a service still stored, the
    // result is true.
    if (s.type == srAvancee) return false;
    for (const objConditionSelection& c : s.conditions) {
        if (c.critere < 0 || c.critere >= static_cast<int>(s.criteres.size())) continue;
        const QString& l = s.criteres[static_cast<size_t>(c.critere)].libelle;
        if (l == QLatin1String("Domaine") || l == QLatin1String("Activite") || l == QLatin1String("Service"))
            return true;
    }
    return false;
}

// Owns the data module for as long as the window's family lives. The queries and the total handed
// out by reference belong to that module and must not be used after the family is gone.
class FamilleReversement : public orders::TFamilleBordereaux {
  public:
    // The general-accounting program has no procurement forecast: every market feature stays off there.
    FamilleReversement(std::unique_ptr<TdmBordereauxReversement> dm, bool ledrin)
        : dm_(std::move(dm)), epcp_(!ledrin && dm_->SuiviEPCP()) {}
    TdmBordereauxReversement& dm() { return *dm_; }
    orders::TFamilleOrdres Famille() const override { return orders::TFamilleOrdres::Reversement; }
    TdmMain& Main() override { return dm_->Main(); }
    const SessionContext& Session() const override { return dm_->Session(); }
    // Each entry ties a caption to its code and to the kind of input it calls for. The account has
    // two different labels because the general list's selection line reads "Compte " and the
    // market list's reads "Compte : ".
    std::vector<TEntreeSelection> Selections() const override {
        using G = TGenreCritere;
        return {{T("Tout"), srTout, G::Aucun, {}, {}},
                {T("Un Service"), srService, G::Valeurs, T("Service "), {}},
                {T("Un Domaine"), srDomaine, G::Valeurs, T("Domaine "), {}},
                {T("Une Activité"), srActivite, G::Valeurs, T("Activité "), {}},
                {T("Un Compte"), srCompte, G::Valeurs, T("Compte "), T("Compte : ")},
                {T("Un fournisseur"), srFournisseur, G::Valeurs, T("Fournisseur :  "), {}},
                {T("Un montant"), srMontant, G::Montant, T("Montant de  "), {}},
                {T("Une date"), srDate, G::Dates, {}, T("Du   ")},
                {T("Un N° Avoir"), srAvoir, G::Texte, T("Avoir "), {}},
                {T(" < Sélection avancée >"), srAvancee, G::Avancee, T("Sélection avancée :  "), {}}};
    }
    // The code beside each caption is what travels as tri into the queries and the list builders,
    // so the two must stay paired.
    std::vector<std::pair<QString, int>> Tris() const override {
        return {{T("Numéro d'ordre"), trOrdre},
                {T("Service+Compte"), trServiceCompte},
                {T("Compte"), trCompte},
                {T("Fournisseur"), trFournisseur},
                {T("Montant"), trMontant}};
    }
    int CodeCompte() const override { return srCompte; }
    int CodeFournisseur() const override { return srFournisseur; }
    bool AvecInformation() const override { return epcp_; }
    bool ExtractionGeneralePossible(const orders::TSelectionOrdres& s) const override {
        return !conditionAnalytiqueHorsAvancee(s);
    }
    // Information 1 is the market kind and any other number the general one. The extraction
    // methods below read the flag, which holds until ChoisirInformation or ChoisirListe sets it
    // again.
    void ChoisirInformation(int information) override { marche_ = information == 1; }
    int Information() const override { return marche_ ? 1 : 0; }
    TNoeudArbre ConstruireArbre() override { return dm_->ConstruireArbreBordereaux(); }
    void VoirListeBordereaux() override { dm_->VoirListeBordereaux(); }
    void VoirListeOrdres(std::int64_t id) override { dm_->VoirListeOrdres(id); }
    void VoirListeEnAttente() override { dm_->VoirListeReversementsEnAttente(); }
    db::Query& Detail() override { return dm_->tqDetail; }
    // The callback gets a slip's id and answers whether it was printed; EditionBordereau relies on
    // that answer to keep the slip or give it up.
    TResultatGeneration Generer(const std::function<bool(std::int64_t)>& imprimer) override {
        return dm_->EditionBordereau(imprimer);
    }
    // The last argument plays no part: the layout is asked for with the slip id and the parameters
    // alone.
    orders::TDocumentOrdres Documents(std::int64_t id, const orders::TParametresMandatement& p, bool) override {
        return MettreEnPageBordereauReversement(*dm_, id, p);
    }
    void DefinirGrille(const orders::TSelectionOrdres& s) override { dm_->DefinirRequeteGrilleVisu(selection(s)); }
    db::Dataset& Grille() override { return dm_->tqGrilleVisu; }
    Currency& TotalGrille() override { return dm_->TotalGrille; }
    // Defines the query in the form marche_ holds at this moment. Changing the choice afterwards
    // leaves the earlier query in place until this is called again.
    void DefinirListe(const orders::TSelectionOrdres& s) override {
        dm_->DefinirRequeteEditionListe(marche_, selection(s));
    }
    db::Query& Liste() override { return dm_->tqEditionListe; }
    // An establishment that follows the procurement forecast chooses between the general list and the
    // market list; a selection on a domain or an activity offers the general list only.
    bool ChoisirListe(const orders::TSelectionOrdres& s) override {
        // Reset first, so that a market choice made for an earlier printing or extraction does not
        // carry over. The early returns below, a cancelled dialog included, thus leave the general
        // form in force.
        marche_ = false;
        if (!epcp_) return true;
        int informations = print_options::iiGenerales;
        if (!porteSurDomaineOuActivite(s)) informations |= print_options::iiMarches;
        // The general list is preselected. choix is read back after the dialog, and only when it
        // was not cancelled.
        int choix = print_options::kChoixGeneral;
        if (print_options::TfrmImpDepensesEPCP::ChoixImpressionListe(T("Impression des reversements"), 3401, 4, choix,
                                                                     informations) == mrCancel)
            return false;
        marche_ = choix == print_options::kChoixMarches;
        return true;
    }
    QString AucuneLigne() const override {
        return marche_ ? T("Aucune affectation de reversement à imprimer...") : QString();
    }
    // The general list: one line per order, grouped by the sort, its totals without the rejected ones;
    // or the market list, one line per share.
    std::unique_ptr<report::Report> ListeImprimee(const orders::TSelectionOrdres& s, const QString& ligneCritere,
                                                  const orders::TParametresMandatement& p) override {
        // A null result means there is nothing to print; the caller must test for it. The query is
        // defined anew for each printing, from the choice ChoisirListe left in marche_.
        DefinirListe(s);
        if (marche_) {
            db::Query& m = dm_->tqEditionListe;
            // Opened only to learn whether there are rows, then closed again, since
            // CreerListeMarche is given the data module and not an open query.
            m.Open();
            const bool vide = m.IsEmpty();
            m.Close();
            return vide ? nullptr : CreerListeMarche(*dm_, ligneCritere, false, p, s.tri);
        }
        db::Query& q = dm_->tqEditionListe;
        q.Open();
        if (q.IsEmpty()) {
            q.Close();
            return nullptr;
        }
        // The rows have to be gathered into liste while q is open; the report is then made from
        // liste and q can be closed.
        const orders::TListeOrdres liste = ConstruireListeReversements(report::DatasetSource(q), s.tri);
        q.Close();
        return orders::CreerListeOrdres(liste, Famille(), ligneCritere, p);
    }
    // A procurement establishment's new or reprinted slip is followed by its market list, under the
    // list page's selection and sort.
    bool ListeApresBordereau() const override { return epcp_; }
    std::unique_ptr<report::Report> ListeDuBordereau(std::int64_t bordereauId, const orders::TSelectionOrdres& s,
                                                     const QString& ligneCritere,
                                                     const orders::TParametresMandatement& p) override {
        // Passes true below instead of marche_, so a slip is followed by the market list whatever
        // was printed last, and marche_ itself stays as it was. The query is the one ListeImprimee
        // uses, which is why each of them defines it before opening it.
        TSelectionReversements r = selection(s);
        r.bordereauId = bordereauId;
        dm_->DefinirRequeteEditionListe(true, r);
        db::Query& m = dm_->tqEditionListe;
        m.Open();
        const bool vide = m.IsEmpty();
        m.Close();
        return vide ? nullptr : CreerListeMarche(*dm_, ligneCritere, true, p, s.tri);
    }
    QString AucuneLigneBordereau() const override { return T("Aucune affectation de reversement à imprimer..."); }
    bool ExtraitDansLedrin() const override { return true; }
    std::vector<TValeurSelection> Valeurs(int type) override { return dm_->RemplirValeursSelection(type); }
    orders::TBornesDates Bornes(int type) override { return dm_->LireBornesDates(type); }
    // The criteria are asked for according to epcp_, so an index kept in a condition makes sense
    // only with the list it was made from.
    CritereList Criteres() const override { return dm_->CriteresSelection(epcp_); }
    TResultatExtraction ExtraireXml(const QString& f) override {
        return marche_ ? dm_->ExtractionMarcheExecute(f) : dm_->ExtractionGeneExecute(f);
    }
    // A DBF extraction takes two calls, this one for the table and ExtraireDbf for its rows.
    // marche_ must not change between them, or the rows of one kind would be meant for the table
    // of the other.
    void CreerDbf(const QString& f) override { marche_ ? dm_->CreerTableMarcheDbf(f) : dm_->CreerTableGeneDbf(f); }
    TResultatExtraction ExtraireDbf() override {
        return marche_ ? dm_->ExtractionMarcheDbfExecute() : dm_->ExtractionGeneDbfExecute();
    }
    // The reversal-order dialog over the grid's reversals, on the current one.
    void Visualiser(bool ledrin, QWidget*) override {
        db::Query& g = dm_->tqGrilleVisu;
        // Remembered before the walk, because collecting the ids leaves the cursor at the end;
        // SetRecNo then puts it back on the user's row.
        const int courant = g.RecNo();
        std::vector<std::int64_t> ids;
        for (g.First(); !g.Eof(); g.Next()) ids.push_back(g.FieldByName(T("REVERSEMENT_ID")).AsLargeInt());
        if (ids.empty()) return;
        g.SetRecNo(courant);
        // The record number counts from 1 and the position in ids from 0, so record 3 opens on
        // position 2. max turns a record number of 0 into position 0 instead of -1.
        mandating::TfrmDetailOrdreReversement::ShowCreateModal(Main(), Session(), *dm_, epcp_, ledrin, 2, ids,
                                                               std::max(0, courant - 1));
    }

  private:
    // Must stay declared before epcp_: members are initialised in declaration order, and epcp_ is
    // computed by calling SuiviEPCP() through this pointer.
    std::unique_ptr<TdmBordereauxReversement> dm_;
    // Read once, by the constructor. A change of the establishment's setting shows in a window
    // built afterwards.
    bool epcp_ = false;
    bool marche_ = false;
};

orders::TfrmVisuBordereauxOrdres::Textes textes() {
    orders::TfrmVisuBordereauxOrdres::Textes x;
    x.racine = T("Les bordereaux des documents de reversement");
    x.attente = T("Reversements en attente d'édition");
    x.ordresDu = T("Les ordres de reversement du bordereau ");
    x.aucunAImprimer = T("Aucun reversement à imprimer...");
    x.pasAAfficher = T("Pas de reversement à afficher pour ");
    x.titreSelection = T("Sélection avancée des ordres de reversements");
    x.cleSelection = T("BORDREV");
    x.titreExtraction = T("Extraction des reversements");
    x.menu = T("&Documents de reversement");
    x.ongletDocuments = T("Documents");
    x.ongletListe = T("Liste ordres de reversement");
    x.erreurReedition = T("Impossible d'imprimer les Ordres et bordereaux de reversement.");
    x.logReedition = T("PILVO : Erreur lors de l'édition des Ordres et bordereaux de reversement");
    x.tagReedition = T("TfrmVisuBordereauxReversement.ActionReEditionExecute");
    x.logListe = T("PILVO : Erreur lors de l'édition de la liste des reversements");
    x.tagListe = T("TfrmVisuBordereauReversement.ActionEditionListeExecute");
    x.tagExtraire = T("TfrmVisuBordereauxReversement.ActionExtraireExecute");
    x.tagExtraireInformation = T("TfrmVisuBordereauxReversement.btExtraireClick");
    x.colonneAbsorbante = T("Fournisseur");
    // These two flags touch the window menu alone: Editer and Imprimer both stay on the tool bar,
    // and Imprimer in the grid's pop-up as well.
    x.menuEditer = false;
    x.menuImprimer = false;
    x.separateursBarre = true;
    x.separateursPopup = true;
    // Makes the list refresh when the focus leaves the amount edit.
    x.montantEnQuittant = true;
    x.aucunAExtraire = T("Aucun reversement en attente...");
    x.rienAVisualiser = T("Pas d'ordre reversement à visualiser");
    // A hint is cut at the bar: here "Liste" becomes the tool tip and "Imprimer la liste des
    // reversements" the status tip.
    x.bulleListe = T("Liste|Imprimer la liste des reversements");
    x.bulleVisualiser = T("Visualiser un ordre de reversement");
    x.bulleExtraire = T("Liste|Extraire la liste des reversements");
    x.bulleActualiser = T("Actualiser|Actualiser les informations concernant les documents de reversement");
    // The help number follows the page shown, 372 on the documents and 3721 on the list.
    x.aideDocuments = 372;
    x.aideListe = 3721;
    x.aideLedrin = 422;
    x.aideExtraction = 3724;
    return x;
}

}  // namespace

// A caller may hand over its own data module, as the tests do; with none, one is made on the main
// data module and the current session. Only the context "LEDRIN" switches the market features off.
TfrmVisuBordereauxReversement::TfrmVisuBordereauxReversement(const QString& contexte, int niveauAcces,
                                                             std::unique_ptr<TdmBordereauxReversement> dm,
                                                             QWidget* parent)
    : TfrmVisuBordereauxOrdres(
          std::make_unique<FamilleReversement>(
              dm ? std::move(dm) : std::make_unique<TdmBordereauxReversement>(*dmMain(), ContexteSession()),
              contexte == QLatin1String("LEDRIN")),
          textes(), contexte, niveauAcces, parent) {
    // Whatever caption the caller gives, the window names the establishment it shows.
    setWindowTitle(T("Documents de Reversement - ") + Famille().Session().etablissementId);
    // The reversal list's date strip shows its dates written out in full.
    for (QDateEdit* d : {edDateDebut, edDateFin}) d->setDisplayFormat(T("dddd d MMMM yyyy"));
}

// The cast holds because the constructor above gives the base class a FamilleReversement and
// nothing else. Giving it another family would break this method.
TdmBordereauxReversement& TfrmVisuBordereauxReversement::Module() {
    return static_cast<FamilleReversement&>(Famille()).dm();
}

TfrmVisuBordereauxReversement* TfrmVisuBordereauxReversement::ShowCreate(const QString& contexte, int niveauAcces,
                                                                         const QString& filtre, int typeOuverture) {
    // A standard exception raised while opening ends as an 'E' entry in the log and a null
    // pointer, so callers have to test the result. The factory is there for the case where no
    // window exists yet.
    try {
        return Ouvrir<TfrmVisuBordereauxReversement>(contexte, niveauAcces, filtre, typeOuverture, [&] {
            return new TfrmVisuBordereauxReversement(contexte, niveauAcces);
        });
    } catch (const std::exception&) {
        dmMain()->Log('E', T("PILVO : Impossible d'ouvrir la fenêtre 'Ordres et bordereaux de reversement'"),
                      T("TfrmVisuBordereauxReversement.ShowCreate"));
        return nullptr;
    }
}

void RegisterReversalWindows() {
    // Makes one opener per context. The inner lambda keeps the pointer and not a copy of the text,
    // so contexte must outlive the registration; the string literals passed below do.
    const auto ouvrir = [](const char* contexte) {
        return [contexte](const ActionDef&, TFormMode mode) {
            TfrmVisuBordereauxReversement::ShowCreate(T::fromLatin1(contexte),
                                                      orders::TfrmVisuBordereauxOrdres::NiveauAcces(mode), QString(), 0);
        };
    };
    TMainForm::RegisterOpener(T("ActionReversementDocuments"), ouvrir("PILVO"));
    TMainForm::RegisterOpener(T("ActionListeReversements"), ouvrir("PILVOICON"));
}

}  // namespace qor::pilvo::reversal
