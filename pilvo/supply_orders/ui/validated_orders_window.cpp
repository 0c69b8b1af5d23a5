/*
 * Shows the validated supply orders in a grid and prints, extracts or opens them. The two
 * selection combos and the sort combo hold the user's choice; Selection() turns it into the value
 * that RefreshData(), Print() and Extraire() hand to the data module, so listing, printing and
 * extraction follow the same criteria. A change in a combo ends in Actualiser(), and RefreshData()
 * reopens the query, recomputes the total and updates which actions are enabled. The remplissage_
 * flag mutes the combo handlers while code, not the user, changes the combos.
 */
#include "pilvo/supply_orders/ui/validated_orders_window.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "framework/message_dialog.h"
#include "framework/ui/advanced_selection_window.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/session.h"
#include "pilvo/supply_orders/supply_list_reports.h"
#include "pilvo/supply_orders/ui/list_print_choice.h"
#include "pilvo/supply_orders/ui/supply_order_dialog.h"
#include "platform/report/dataset_source.h"

namespace qor::pilvo::supply_orders {

namespace {
// The literals hold accented French text, so they are decoded explicitly as UTF-8.
QString q(const char* t) { return QString::fromUtf8(t); }

// An entry's rank in the array is the grid column number; nothing matches on champ. A column
// inserted in the list query therefore needs an entry at the same rank here, and the rank
// constants below must be shifted with it.
struct Colonne {
    const char* champ;
    // Also decides visibility: the constructor hides each column whose title is null, although its
    // data stays available, as the total of MONTANT_ART shows.
    const char* titre;  // null: hidden
};
// The list's columns, in the order of the list query.
const Colonne kColonnes[] = {{"APPROVISIONNEMENT_ID", nullptr},
                             {"NUMERO", "    Numéro    "},
                             {"SERVICE", "     Service     "},
                             {"DOMAINE", nullptr},
                             {"ACTIVITE", nullptr},
                             {"MONTANT_ART", nullptr},
                             {"MONTANT_IMP", nullptr},
                             {"MONTANT_IMPSEL", "Montant"},
                             {"RAISON_SOCIALE", "Fournisseur"},
                             {"REFERENCE", "  Référence  "},
                             {"LIBELLE", "Op. particulière"},
                             {"CODESERIE", nullptr},
                             {"DATE_EDITION", "Date d'édition"},
                             {"ANTICIPE", nullptr},
                             {"CONFIRME", nullptr},
                             {"MARCHE", nullptr}};
// Ranks counted from 0 in kColonnes: APPROVISIONNEMENT_ID is 0, so MONTANT_ART is 5 and REFERENCE
// is 9.
constexpr int kColonneMontantArt = 5;
constexpr int kColonneReference = 9;
}  // namespace

// Builds the window as a child of the page, which then owns it under Qt's parent rule; with a null
// page it has no parent and the caller must see to its deletion. A failure is logged and rethrown,
// so the caller never receives a null pointer.
TfrmVisuApprosListe* TfrmVisuApprosListe::ShowCreate(QWidget* page, const QString& caption, TFormMode niveau) {
    try {
        auto* f = new TfrmVisuApprosListe(page);
        f->setWindowTitle(caption);
        // Plain widget flags make it an embedded child and not a separate top-level window.
        f->setWindowFlags(Qt::Widget);
        f->SetVisuOptions(voSelectionner | voTrier);
        f->SetFormMode(niveau);
        if (page) {
            auto* l = qobject_cast<QVBoxLayout*>(page->layout());
            // A page without a vertical box layout is given one with no margins, so that the list
            // fills it; an existing one is reused.
            if (!l) {
                l = new QVBoxLayout(page);
                l->setContentsMargins(0, 0, 0, 0);
            }
            l->addWidget(f);
        }
        f->show();
        return f;
    } catch (const std::exception& e) {
        LogWindowError(q("PILVO : Impossible d'ouvrir la fenêtre de visualisation"),
                       q("TfrmVisuApprosListe.ShowCreate ") + QString::fromUtf8(e.what()));
        throw;
    }
}

// Needs the main data module and throws without it. The combos are filled before their signals are
// connected, and ActionExtraire is created before the first RefreshData(), because that call ends
// by setting the state of this action.
TfrmVisuApprosListe::TfrmVisuApprosListe(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(q("frmVisuApprosListe"));
    TdmMain* dm = dmMain();
    if (!dm) throw EQorError(q("QOR non initialisée"));
    try {
        dm_ = TdmapprosListe::ObtenirInstance(*dm, ContexteSession());
    } catch (const std::exception& e) {
        dm->Log('E', q("Pilvo : Création du module des données des approvisionnements a échoué."),
                q("TfrmVisuApprosListe.Create ") + QString::fromUtf8(e.what()));
        throw;
    }
    // The amount shows as every amount of the program does, rounded to the year's decimals.
    dm_->tqGrilleVisuAppros.SetDisplayHandler(q("MONTANT_IMPSEL"), [](const db::Field& f) {
        // A null amount shows as an empty cell, not as zero. The handler captures nothing from the
        // window, so it holds no reference to it.
        return f.IsNull() ? QString() : MontantToStr(ArrondirMontant(NbDecimales, f.AsCurrency()));
    });
    selections_ = std::make_unique<TdmSelectionsAvancees>();
    SetHelpContext(329);
    mSelAvancee->clear();
    mSelAvancee->setVisible(false);
    remplissage_ = true;
    // The rank of each entry is its meaning: Selection() passes it on as the index, and the
    // advanced selection, at rank 9, is recognised by comparison with kSelectionAvancee.
    // Reordering these texts changes what gets selected.
    for (const char* s : {"Tout", "Un fournisseur", "Un article", "Un service", "Un domaine", "Une activité",
                          "Une ligne budgétaire", "Une opération particulière", "Une série", " < Sélection avancée >"})
        cbSelection->addItem(q(s));
    // The rank is passed unchanged as the sort to OuvrirListe() and PreparerEdition(), so this
    // order must agree with theirs.
    for (const char* s : {"Ordre chronologique", "Service", "Fournisseur", "Série", "Numéro", "Date d'édition"})
        cbTri->addItem(q(s));
    cbSelection->setCurrentIndex(0);
    cbTri->setCurrentIndex(0);
    cbSearch->setEditable(false);
    remplissage_ = false;
    lbTotal->setText(q("Total "));
    AfficherTotal(true);
    SetColumnToResize(kColonneReference);

    QList<QAction*> propres;
    ActionExtraire = NewWindowAction(this, propres, q("ActionExtraire"), q("&Extraire"),
                                     q("Extraire|Extraire les approvisionnements"));
    ActionExtraire->setShortcut(QKeySequence(q("Ctrl+Alt+E")));
    AddUserToolAction(ActionExtraire);
    // Set in a page of the documents window, the list lends its menu and buttons to the main bar while
    // its page shows; its grid's menu offers the extraction beside the template's commands too.
    DBGrid_VisuListe->insertAction(ActionActualiser, ActionExtraire);
    MenuPropre(q("&Liste des appro."), {ActionVisualiser, ActionImprimer, ActionExtraire, ActionActualiser});
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer, ActionSeparateur1, ActionSeparateur2,
                       ActionSeparateur3})
        a->setVisible(false);
    // Connecting only now keeps the filling above from starting a refresh; the explicit
    // RefreshData() below loads the first list once.
    connect(ActionExtraire, &QAction::triggered, this, guarded([this] { Extraire(); }));
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this] { cbSelectionChange(); }));
    connect(cbSearch, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (!remplissage_) Actualiser();
            }));
    connect(cbTri, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (!remplissage_) Actualiser();
            }));
    RefreshData();
    for (int c = 0; c < static_cast<int>(std::size(kColonnes)); ++c) {
        if (kColonnes[c].titre) dsGrilleVisu->SetColumnTitle(c, q(kColonnes[c].titre));
        DBGrid_VisuListe->setColumnHidden(c, kColonnes[c].titre == nullptr);
    }
}

// The grid's model is detached first because it points at the module's query, which is then closed
// before the module is released.
TfrmVisuApprosListe::~TfrmVisuApprosListe() {
    dsGrilleVisu->SetDataset(nullptr);
    if (dm_) {
        dm_->tqGrilleVisuAppros.Close();
        TdmapprosListe::LibererInstance(dm_);
    }
}

// Turns the combos into criteria. An unset selection counts as index 0, "Tout", which carries
// neither value nor conditions. For an ordinary selection the value is the key paired with the
// chosen row: with index 1 and the first row of cbSearch current, it is valeurs_[0].first,
// trimmed. With no row to choose, it is "-1", not an empty text.
TSelectionAppros TfrmVisuApprosListe::Selection() const {
    TSelectionAppros s;
    s.index = cbSelection->currentIndex() < 0 ? 0 : cbSelection->currentIndex();
    if (s.index == kSelectionAvancee) {
        s.conditions = conditions_;
    } else if (s.index > 0) {
        const int i = cbSearch->currentIndex();
        s.valeur = i >= 0 && i < static_cast<int>(valeurs_.size()) ? valeurs_[static_cast<std::size_t>(i)].first.trimmed()
                                                                   : q("-1");
    }
    return s;
}

// Tests conditions_ for criteria that cannot be combined. An article with a heading or procedure
// is refused first; then a domain or activity with an amount, an article or a market criterion. So
// {caArticle, caRubrique} gets the first message and {caDomaine, caMontant} the second, while
// {caArticle, caMontant} passes.
QString TfrmVisuApprosListe::combinaisonRefusee() const {
    const auto sur = [this](int critere) {
        for (const objConditionSelection& c : conditions_)
            if (c.critere == critere) return true;
        return false;
    };
    const bool marche = sur(caRubrique) || sur(caProcedure);
    if (sur(caArticle) && marche)
        return q("Une même sélection ne peut porter à la fois sur un article et un marché (rubrique et/ou procédure)");
    if ((sur(caDomaine) || sur(caActivite)) && (sur(caMontant) || sur(caArticle) || marche))
        return q("Une même sélection ne peut porter à la fois sur un domaine ou une activité et un montant ou un "
                 "article ou un marché (rubrique et/ou procédure)");
    return {};
}

void TfrmVisuApprosListe::cbSelectionChange() {
    if (remplissage_) return;
    const int index = cbSelection->currentIndex();
    // Clearing a combo emits currentIndexChanged, which would refresh the list halfway through the
    // change.
    remplissage_ = true;
    cbSearch->clear();
    valeurs_.clear();
    remplissage_ = false;
    if (index == kSelectionAvancee) {
        mSelAvancee->setGeometry(cbSearch->geometry());
        cbSearch->setVisible(false);
        // The editor works on a copy, so cancelling leaves the earlier conditions in force.
        ConditionList edite = conditions_;
        const int r = editeur_ ? editeur_(edite)
                               : SelectionAvancee(q("Sélection avancée des approvisionnements"), dm_->Operateurs(),
                                                  dm_->Criteres(), edite, *selections_, q("APPRO"), nomSelection_);
        if (r == mrOk) conditions_ = edite;
        // Reads conditions_, so it must follow the assignment above. It also runs after a cancel,
        // when the earlier conditions are checked again.
        const QString refus = combinaisonRefusee();
        if (!refus.isEmpty()) {
            // The conditions stay: they are offered again the next time.
            MessageDlgQOR(refus, mtWarning, mbOKOnly, 0);
            // Without the flag, going back to index 0 would re-enter this method. The refresh at
            // the end then sees "Tout".
            remplissage_ = true;
            cbSelection->setCurrentIndex(0);
            remplissage_ = false;
            mSelAvancee->setVisible(false);
            cbSearch->setVisible(false);
        } else {
            mSelAvancee->setPlainText(LibelleConditions(conditions_, dm_->Criteres(), dm_->Operateurs()));
            mSelAvancee->setVisible(true);
        }
    } else {
        mSelAvancee->setVisible(false);
        cbSearch->setVisible(index > 0);
        valeurs_ = dm_->RemplirValeursSelectionAppros(index);
        // Rows are added in the order of valeurs_, which lets Selection() find the key by row
        // number. The first item added to an empty combo becomes current and emits a signal, hence
        // the flag.
        remplissage_ = true;
        for (const auto& v : valeurs_) cbSearch->addItem(v.second);
        if (cbSearch->count() > 0) cbSearch->setCurrentIndex(0);
        remplissage_ = false;
    }
    Actualiser();
}

void TfrmVisuApprosListe::RefreshData() {
    if (!dm_) return;
    const TSelectionAppros s = Selection();
    RelireListe([this, &s] {
        dm_->OuvrirListe(s, cbTri->currentIndex() < 0 ? 0 : cbTri->currentIndex());
        dsGrilleVisu->SetDataset(&dm_->tqGrilleVisuAppros);
    });
    // The total is the listed orders' article amounts, whatever the "Montant" column shows.
    nbcTotal->SetValue(TotalColonne(kColonneMontantArt));
    // Called directly so that the actions also match a list that has just become empty.
    dsGrilleVisuDataChange();
}

void TfrmVisuApprosListe::View() {
    const std::int64_t id = dm_->GetIdCourant();
    // -1 means there is no current order, so nothing is opened.
    if (id == -1) return;
    try {
        if (visionneuse_) {
            visionneuse_(id);
            return;
        }
        // The dialog moves along this list: the list then shows the order it was left on.
        if (TfrmDetailAppro::VoirDepuisListe(*dmMain(), dm_->Session(), *dm_, this) == mrOk) Actualiser();
    } catch (...) {
        dmMain()->Log('I', q("PILVO : Erreur lors de l'affichage de la fiche détail d'un approvisionnement"),
                      q("TfrmVisuApprosListe.VisuModif"));
        throw;
    }
}

// Viewing, printing and extracting are enabled only when the list has rows. Print() and Extraire()
// test that same enabled state before they start, so it acts as their precondition too.
void TfrmVisuApprosListe::dsGrilleVisuDataChange() {
    if (!dm_ || !dm_->tqGrilleVisuAppros.Active()) return;
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer}) a->setVisible(false);
    ActionExtraire->setVisible(true);
    const bool vide = dm_->tqGrilleVisuAppros.IsEmpty();
    ActionVisualiser->setEnabled(!vide);
    ActionImprimer->setEnabled(!vide);
    ActionExtraire->setEnabled(!vide);
}

void TfrmVisuApprosListe::Print() {
    if (!ActionImprimer->isEnabled()) return;
    const TSelectionAppros s = Selection();
    const int possibles = dm_->KindsPossibles(s);
    // A kind is 0 for general, 1 for articles, 2 for markets, and is also its bit position in
    // possibles.
    int kind = -1;
    // One kind alone is printed without asking.
    if (possibles == kFlagGeneral) kind = 0;
    else if (possibles == kFlagArticles) kind = 1;
    else if (possibles == kFlagMarches) kind = 2;
    if (kind < 0) {
        int choix = -1;
        if (ChoixImpressionAppro(possibles, choix) != mrOk) return;
        // The answer must be one of the kinds offered: with possibles at 5, choice 1 gives 5 & 2 =
        // 0 and is dropped without a message, while choice 2 gives 5 & 4 and goes on.
        if (choix < 0 || choix > 2 || !(possibles & (1 << choix))) return;
        kind = choix;
    }
    dm_->PreparerEdition(s, static_cast<InformationAppro>(kind), cbTri->currentIndex() < 0 ? 0 : cbTri->currentIndex());
    db::Query& lignes = dm_->tqListeApprovisionnements;
    if (lignes.IsEmpty()) {
        lignes.Close();
        MessageDlgQOR(q("Aucun approvisionnement à éditer..."), mtWarning, mbOKOnly, 0);
        return;
    }
    const report::DatasetSource source(lignes);
    // Texts describing the selection: the chosen value goes with an ordinary selection, the
    // wording of the conditions with the advanced one, and "Tout" has neither.
    const TSelectionEdition texte{cbSelection->currentText(),
                                  s.index > 0 && s.index != kSelectionAvancee ? cbSearch->currentText() : QString(),
                                  cbTri->currentText(),
                                  s.index == kSelectionAvancee
                                      ? LibelleConditions(conditions_, dm_->Criteres(), dm_->Operateurs())
                                      : QString()};
    auto etat = CreerEtatListeAppros(kind, source, TEntetePage::Lire(dmMain()->MyConnection(), dm_->Session().etablissementId),
                                     TListeAppros::Validees, texte);
    lignes.Close();
    ApercuListeAppros(*etat, this);
}

// Unlike Print(), asks even when a single kind is possible, since the file name and format must be
// chosen as well. A cancel, an empty file name or a kind outside possibles ends it silently.
void TfrmVisuApprosListe::Extraire() {
    if (!ActionExtraire->isEnabled()) return;
    const TSelectionAppros s = Selection();
    const int possibles = dm_->KindsPossibles(s);
    TExtractionInfos infos;
    const int r = choix_ ? choix_(possibles, infos)
                         : TfrmExtractions::ChoixExtractionEx(q("Extraction des approvisionnements"), 3293, possibles,
                                                              infos);
    if (r != mrOk || infos.fileName.isEmpty()) return;
    const int kind = infos.information;
    if (kind < 0 || kind > 2 || !(possibles & (1 << kind))) return;
    dm_->PreparerEdition(s, static_cast<InformationAppro>(kind), cbTri->currentIndex() < 0 ? 0 : cbTri->currentIndex());
    // Checked before Extraire() on the module, so an empty result creates no file. A list with
    // rows can still get here, for example when its orders have no market split and that kind is
    // chosen.
    if (dm_->tqListeApprovisionnements.IsEmpty()) {
        MessageDlgQOR(q("Aucun approvisionnement à extraire..."), mtWarning, mbOKOnly, 0);
        return;
    }
    const TResultatExtractionAppros e =
        dm_->Extraire(static_cast<InformationAppro>(kind), infos.xmlFormat, infos.fileName);
    MessageDlgQOR(e.message, e.ok ? mtInformation : mtWarning, mbOKOnly, 0);
}

}  // namespace qor::pilvo::supply_orders
