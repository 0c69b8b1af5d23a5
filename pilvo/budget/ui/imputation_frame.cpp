/*
 * Shows a document's budget lines in a tree with their total, and drives the entry of one line at
 * a time through the picker's window or the document's own dialogue. Initialiser has to run first,
 * since it creates the line lists that BrancherSaisie and the entry methods dereference. An action
 * sets action_, index_ and courante_, then opens the entry; the picker calls back to have its rows
 * filled, and again to have a validated line checked and stored. After a change the tree is
 * rebuilt from the list, and the enabled state of the actions follows the tree's rows.
 */
#include "pilvo/budget/ui/imputation_frame.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"

namespace qor::pilvo::budget {

// Builds the widgets and actions only. The line lists do not exist yet, so the closing MajActions
// leaves the four line actions disabled until Initialiser has run.
TCadreImputation::TCadreImputation(db::Connection& connexion, const QString& etabId, QWidget* parent)
    : QWidget(parent), connexion_(connexion), etabId_(etabId) {
    groupe_ = new QGroupBox(QStringLiteral("Imputation budgétaire"), this);
    liste_ = new QTreeWidget(groupe_);
    liste_->setRootIsDecorated(false);
    liste_->setSelectionBehavior(QAbstractItemView::SelectRows);
    liste_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    liste_->header()->setSectionsClickable(false);
    liste_->setContextMenuPolicy(Qt::ActionsContextMenu);
    libelleTotal_ = new QLabel(QStringLiteral("Total"), groupe_);
    total_ = new TNombreCurrency(groupe_);
    total_->setEnabled(false);
    ajouter_ = new QAction(QStringLiteral("Ajouter..."), this);
    ajouter_->setShortcut(QKeySequence(Qt::Key_Insert));
    modifier_ = new QAction(QStringLiteral("Modifier..."), this);
    supprimer_ = new QAction(QStringLiteral("Supprimer"), this);
    supprimer_->setShortcut(QKeySequence(Qt::Key_Delete));
    visualiser_ = new QAction(QStringLiteral("Visualiser..."), this);
    modifierCompte_ = new QAction(QStringLiteral("Modifier le compte"), this);
    modifierCompte_->setEnabled(false);
    for (QAction* a : {ajouter_, modifier_, supprimer_, visualiser_}) {
        // With this context Insert and Delete act only while the focus is in a widget the action
        // was added to, or in one of its children, so the rest of the dialogue keeps both keys.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        liste_->addAction(a);
    }
    // Insert adds a line wherever the focus is inside the frame, not only on the list.
    addAction(ajouter_);
    // The visible way to the pop-up's actions: one button each under the list, following its action.
    for (QAction* a : {ajouter_, modifier_, supprimer_, visualiser_}) {
        auto* b = new QToolButton(groupe_);
        // The button takes its text, enabled state and trigger from the action, so MajActions
        // needs to handle the actions alone. Qt drops the trailing dots for the button:
        // "Ajouter..." reads "Ajouter".
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // A click leaves the keyboard focus where it was instead of moving it to the button.
        b->setFocusPolicy(Qt::NoFocus);
        boutons_ << b;
    }
    connect(ajouter_, &QAction::triggered, this, guarded([this] { Ajouter(); }));
    connect(modifier_, &QAction::triggered, this, guarded([this] { Modifier(); }));
    connect(supprimer_, &QAction::triggered, this, guarded([this] { Supprimer(); }));
    connect(visualiser_, &QAction::triggered, this, guarded([this] { Visualiser(); }));
    connect(liste_, &QTreeWidget::itemDoubleClicked, this, guarded([this] { DoubleClic(); }));
    MajActions();
}

TCadreImputation::~TCadreImputation() {
    if (lignes_) ViderListe(*lignes_);
    if (precedentes_) ViderListe(*precedentes_);
}

// May be called again, for example to turn the frame read-only. The lists and their lines are then
// kept, but InitColonnes empties the tree, so the caller has to call AfficherLignes to see the
// rows again. A null picker is accepted: entry then goes through OuvrirDialogueLigne.
void TCadreImputation::Initialiser(int mode, unsigned char typeDocument, TRCBCImputationsDBE2* picker) {
    mode_ = mode;
    picker_ = picker;
    if (!lignes_) lignes_ = std::make_unique<TImputationList>(connexion_);
    if (!precedentes_) precedentes_ = std::make_unique<TImputationList>(connexion_);
    // A plain pointer to a list the frame owns; precedentes_ is created once and never replaced
    // here, so it stays valid across repeated calls.
    lignes_->lignesPrecedentes = precedentes_.get();
    InitColonnes(typeDocument);
    // Has to be the type given to InitColonnes: AfficherLignes reads it back from the list to
    // decide which cells to write under those headings.
    lignes_->SetTypeDocument(typeDocument);
    // The line dialogs change the lines; the frame shows them once they are done.
    lignes_->OnChange = [this](TImputationList&) {
        // The zero delay puts the rebuild off to the next pass of the event loop, so rows are not
        // destroyed under the code that is changing a line. With the frame as context, the call is
        // dropped if the frame has gone by then.
        QTimer::singleShot(0, this, guarded([this] { AfficherLignes(); }));
    };
    MajActions();
}

void TCadreImputation::InitColonnes(unsigned char type) {
    QStringList titres{QStringLiteral("Service"), QStringLiteral("Domaine"), QStringLiteral("Activité")};
    QList<int> largeurs{140, 140, 140};
    // AfficherLignes repeats this test. The two must stay identical, otherwise the cells shift by
    // one column against their headings.
    const bool compte = (type >= 6 && type <= 9) || (type >= 12 && type <= 14);
    if (compte) {
        titres << QStringLiteral("Compte");
        largeurs << 140;
    }
    titres << QStringLiteral("Montant");
    largeurs << 100;
    if (type == 9) {
        // Every column gives up 25, then the amount gets its 25 back while it is still the last
        // entry, so this must come before the two 90-wide columns are appended. Type 9 ends with
        // four columns of 115, then 100, 90 and 90.
        for (int& l : largeurs) l -= 25;
        largeurs.last() += 25;  // the amount is right-justified and keeps its width
        titres << QStringLiteral("Réimputé") << QStringLiteral("Reversé");
        largeurs << 90 << 90;
    } else {
        titres << (type == 14 ? QStringLiteral("A recouvrer") : QStringLiteral("Disponible"));
        largeurs << 100;
    }
    liste_->clear();
    liste_->setColumnCount(static_cast<int>(titres.size()));
    liste_->setHeaderLabels(titres);
    const int n = static_cast<int>(titres.size());
    const int premiereMontant = compte ? 4 : 3;
    for (int i = 0; i < n; ++i) {
        // Equal widths are worked out from the list's width at this moment: 510 pixels and 5
        // columns give 100 each. A later resize does not recompute them, and colonnesEgales has to
        // be set before this runs.
        liste_->setColumnWidth(i, colonnesEgales ? (liste_->width() - 10) / n : largeurs[i]);
        if (i >= premiereMontant) liste_->headerItem()->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
    }
    placer();
}

// Rebuilds the tree from the list, which loses the current row; callers that want one highlighted
// call surligner afterwards. It also moves courante_, so a caller still working on a given line
// has to aim it again.
void TCadreImputation::AfficherLignes() {
    liste_->clear();
    if (!lignes_) return;
    Currency total;
    const unsigned char type = lignes_->TypeDocument();
    const bool compte = (type >= 6 && type <= 9) || (type >= 12 && type <= 14);
    for (int i = 0; i < lignes_->Count(); ++i) {
        const auto& l = lignes_->GetLigne(i);
        // Deleted lines stay in the list but get no row and do not count in the total.
        if (l.Etat() == isDeleted) continue;
        QStringList cellules{l.codeService, l.codeDomaine, l.codeActivite};
        if (compte) cellules << l.codeCompte;
        cellules << MontantToStr(l.Montant());
        if (type == 9)
            cellules << MontantToStr(l.montantReimpute) << MontantToStr(l.montantReverse);
        else
            cellules << MontantToStr(l.Disponible());
        auto* item = new QTreeWidgetItem(liste_, cellules);
        item->setData(0, Qt::UserRole, i);
        for (int c = compte ? 4 : 3; c < cellules.size(); ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        total += l.Montant();
    }
    total_->SetValue(total);
    // courante_ falls back to the last line of the list, whichever line was being edited. On an
    // empty list it is left as it was.
    if (lignes_->Count() > 0) courante_ = &lignes_->GetLigne(lignes_->Count() - 1);
    MajActions();
}

// Reads the tree and not the list, so it must run after the rows are rebuilt. Viewing is the one
// action that read-only mode leaves open.
void TCadreImputation::MajActions() {
    const bool lignes = lignes_ != nullptr;
    const bool rangees = liste_->topLevelItemCount() > 0;
    ajouter_->setEnabled(!LectureSeule() && lignes);
    modifier_->setEnabled(!LectureSeule() && lignes && rangees);
    supprimer_->setEnabled(!LectureSeule() && lignes && rangees);
    visualiser_->setEnabled(lignes && rangees);
}

void TCadreImputation::ViderListe(TImputationList& liste) { liste.Clear(); }

// An index past the end is brought back to the last row: 3 with two rows selects row 1. A negative
// index, which Ajouter passes when the list is still empty, does nothing. The list also takes the
// focus, so the keyboard shortcuts work on it at once.
void TCadreImputation::surligner(int index) {
    if (index < 0 || liste_->topLevelItemCount() == 0) return;
    QTreeWidgetItem* item = liste_->topLevelItem(std::min(index, liste_->topLevelItemCount() - 1));
    liste_->setCurrentItem(item);
    liste_->setFocus();
}

// Fills each row's choices before selecting the line's value in them, from service down to
// account. Service and account are found by code, domain and activity by id. With lecture the same
// values are loaded but the rows are locked.
void TCadreImputation::ChargerLigneDansSaisie(bool budgetExige, bool budgetExigeComptes, bool lecture) {
    if (!picker_ || !courante_) return;
    auto essayer = [](const std::function<void()>& f, const std::function<void()>& sinon) {
        try {
            f();
        } catch (const std::exception&) {
            sinon();  // a line the row does not offer leaves the row empty
        }
    };
    TRCBCImputationsDBE2& p = *picker_;
    const bool cascade = p.cascadeAutomatique;
    // Switched off while this method fills and selects the rows itself, one after the other; the
    // caller's setting is put back at the end.
    p.cascadeAutomatique = false;
    p.RemplirServices(budgetExige, false, false);
    essayer([&] { p.SelectServiceCode(courante_->codeService, false); }, [&] { p.SelectServiceId(-1); });
    p.SetServiceEnabled(!lecture);
    p.RemplirDomaines(budgetExige, false, false);
    essayer([&] { p.SelectDomaineId(courante_->DomaineId()); }, [&] { p.SelectDomaineId(-1); });
    p.SetDomaineEnabled(!lecture);
    p.RemplirActivites(budgetExige, false, false);
    essayer([&] { p.SelectActiviteId(courante_->ActiviteId()); }, [&] { p.SelectActiviteId(-1); });
    p.SetActiviteEnabled(!lecture);
    if (p.AfficheCompte()) {
        p.RemplirComptes(budgetExigeComptes, false);
        essayer([&] { p.SelectCompteCode(courante_->codeCompte, false); }, [&] { p.SelectCompteId(-1); });
        p.SetCompteEnabled(!lecture);
    }
    p.SetMontant(courante_->Montant());
    p.SetMontantEnabled(!lecture);
    p.cascadeAutomatique = cascade;
}

void TCadreImputation::PreparerNouvelleLigne(bool domainePrecedent, bool budgetExige, bool budgetExigeComptes) {
    if (!picker_) return;
    TRCBCImputationsDBE2& p = *picker_;
    auto essayer = [](const std::function<void()>& f, const std::function<void()>& sinon) {
        try {
            f();
        } catch (const std::exception&) {
            sinon();
        }
    };
    const bool cascade = p.cascadeAutomatique;
    p.cascadeAutomatique = false;
    p.RemplirServices(budgetExige, false, false);
    const QString service = lignes_->Count() > 0 ? lignes_->GetLigne(0).codeService : QString();
    essayer([&] { p.SelectServiceCode(service, false); }, [&] { p.SelectServiceId(-1); });
    p.SetServiceEnabled(false);
    if (p.AfficheCompte()) {
        p.RemplirComptes(budgetExigeComptes, false);
        const QString compte = courante_ ? courante_->codeCompte : QString();
        essayer([&] { p.SelectCompteCode(compte, false); }, [&] { p.SelectCompteId(-1); });
        p.SetCompteEnabled(false);
    }
    p.RemplirDomaines(budgetExige, false, false);
    p.SetDomaineEnabled(true);
    // Put back before the focus is handed over, so that the user's own choice of domain runs under
    // the caller's setting. It is switched off again below only for the preselection.
    p.cascadeAutomatique = cascade;
    if (!domainePrecedent || index_ <= 0) {
        p.FocusDomaine();
        return;
    }
    const int precedent = std::min(index_, lignes_->Count()) - 1;
    p.cascadeAutomatique = false;
    essayer([&] { p.SelectDomaineId(lignes_->GetLigne(precedent).DomaineId()); }, [&] { p.SelectDomaineId(-1); });
    p.RemplirActivites(budgetExige, false, false);
    p.SetActiviteEnabled(true);
    p.cascadeAutomatique = cascade;
    p.FocusActivite();
}

void TCadreImputation::MajBoutonsSaisie() {
    if (!picker_) return;
    const bool voir = action_ == acVisualisation;
    picker_->SetVisibiliteBoutons(voir ? 1 : 0, action_ == acAjout ? 0 : 1, action_ == acModification ? 0 : 1,
                                  voir ? 1 : 0, voir ? 0 : 1);
    // The last argument is 0 while another line follows index_, and 1 otherwise: of three lines,
    // index 1 gives 0 and index 2 gives 1. A line being added sits at Count(), so it gives 1.
    picker_->SetEtatBoutons(2, 2, index_ < lignes_->Count() - 1 ? 0 : 1);
}

// Copies the picker's selection into the line. An added line joins the list only here, after the
// checks, so a cancelled entry leaves nothing behind. The codes are stored beside the ids because
// the tree displays them directly; a row without a selected item gives an empty code.
void TCadreImputation::EnregistrerLigne(Currency montant) {
    if (!picker_) return;
    if (action_ == acAjout) {
        courante_ = &lignes_->AddLigne();
        index_ = lignes_->Count() - 1;
    }
    if (!courante_) return;
    TRCBCImputationsDBE2& p = *picker_;
    const TImputation& sel = p.Imputation();
    TUneLigneImputation& l = *courante_;
    l.documentId = -1;
    l.SetImputationId(sel.ImputationId);
    l.SetServiceId(sel.ServiceId);
    l.SetDomaineId(sel.DomaineId);
    l.SetActiviteId(sel.ActiviteId);
    l.compteId = sel.ImputationId == -1 ? sel.CompteRefId : sel.CompteId;
    l.codeService = p.GetServiceItem() ? p.GetServiceItem()->Code : QString();
    l.codeDomaine = p.GetDomaineItem() ? p.GetDomaineItem()->Code : QString();
    l.codeActivite = p.GetActiviteItem() ? p.GetActiviteItem()->Code : QString();
    l.codeCompte = p.GetCompteItem() ? p.GetCompteItem()->Code : QString();
    // Computed before SetMontant, while the line still holds its earlier amount; the new one is
    // passed separately. An added line of 100 on a credit of 1335 shows 1235, and an accepted
    // overrun goes negative: 400 on 300 gives -100.
    l.SetDisponible(DisponibleApresSaisie(*precedentes_, l, sel.Dispo, montant));
    l.SetMontant(montant);
}

bool TCadreImputation::Depassement(bool modification, Currency montant) {
    if (!picker_) return false;
    TRCBCImputationsDBE2& p = *picker_;
    const auto code = [](const TBaseItem* e) { return e ? e->Code : QString(); };
    // The account takes part in the comparison only when the picker shows accounts and works in
    // tiMono; otherwise an empty code is passed. DisponibleSaisie applies the same rule, so both
    // look for the same earlier line.
    const QString compte = p.AfficheCompte() && p.TypeImputation() == tiMono ? code(p.GetCompteItem()) : QString();
    return DepassementSaisie(*precedentes_, modification, code(p.GetServiceItem()), code(p.GetDomaineItem()),
                             code(p.GetActiviteItem()), compte, p.Imputation().Dispo, montant);
}

RequeteComptes TCadreImputation::GetComptesSQL(const QString& nouveauDomaine, const QString& nouvelleActivite,
                                              const QString& ancienDomaine, const QString& ancienneActivite) {
    const QString service = lignes_->Count() > 0 ? lignes_->GetLigne(0).codeService : QString();
    return pilvo::budget::GetComptesSQL(connexion_, etabId_, *lignes_, service, nouveauDomaine, nouvelleActivite, ancienDomaine,
                                ancienneActivite);
}

// Call after Initialiser, as lignes_ is used before the picker is tested. Without a picker only
// the flags are kept, and AccepterDepassement still relies on special_. The callbacks capture the
// frame, so it must be alive whenever the picker raises them.
void TCadreImputation::BrancherSaisie(bool budgetExige, bool utilisateurSpecial) {
    budgetExige_ = budgetExige;
    special_ = utilisateurSpecial;
    lignes_->utilisateurSpecial = utilisateurSpecial;
    if (!picker_) return;
    picker_->cascadeAutomatique = true;
    picker_->budgetExigeCascade = budgetExige;
    picker_->OnStateChange = [this](TStateChange origine) {
        if (origine == scInit) preparerSaisie();
    };
    picker_->OnValidate = [this](bool& accepte, TValidOrigine origine, Currency montant) {
        valider(accepte, montant);
        // valider has just rebuilt the tree and so moved courante_ to the last line; it is aimed
        // again here. From index 0 of three, voNext goes to 1. voApply prepares another new line
        // at Count() with no current line. voOK leaves index_ alone, so that the stored line can
        // be highlighted once the window closes.
        if (accepte && origine == voNext && index_ < lignes_->Count() - 1) {
            ++index_;
            courante_ = &lignes_->GetLigne(index_);
        } else if (accepte && origine == voApply) {
            index_ = lignes_->Count();
            courante_ = nullptr;
        }
    };
}

// Runs when the entry starts and relies on action_, index_ and courante_ being set already. The
// service is open to choice for the first line of an empty document; later additions go through
// PreparerNouvelleLigne. An added line starts with a zero amount.
void TCadreImputation::preparerSaisie() {
    if (!picker_) return;
    if (action_ == acAjout) {
        if (lignes_->Count() == 0) {
            picker_->RemplirServices(budgetExige_, true, false);
            picker_->SetServiceEnabled(true);
            picker_->FocusService();
        } else {
            PreparerNouvelleLigne(true, budgetExige_, false);
        }
        picker_->SetMontant(Currency());
        picker_->SetMontantEnabled(true);
    } else {
        ChargerLigneDansSaisie(budgetExige_, false, action_ == acVisualisation);
    }
    MajBoutonsSaisie();
}

Currency TCadreImputation::DisponibleSaisie(bool modification) const {
    if (!picker_) return {};
    const TRCBCImputationsDBE2& p = *picker_;
    const auto code = [](const TBaseItem* e) { return e ? e->Code : QString(); };
    Currency precedent;
    if (modification && precedentes_) {
        const QString compte =
            p.AfficheCompte() && p.TypeImputation() == tiMono ? code(p.GetCompteItem()) : QString();
        // The earlier amount comes from precedentes_, not from the lines on screen. If the picked
        // line still offers 300 and held 100 there, the result is 400; with no match, a negative
        // index, it stays 300.
        const int i = precedentes_->ChercherLigne(code(p.GetServiceItem()), code(p.GetDomaineItem()),
                                                  code(p.GetActiviteItem()), compte, false);
        if (i >= 0) precedent = precedentes_->GetLigne(i).Montant();
    }
    return p.Imputation().Dispo + precedent;
}

bool TCadreImputation::AccepterDepassement(const QString& message, Currency depassement) const {
    if (!special_) {
        MessageDlgQOR(message, mtWarning, mbOKOnly, 0);
        return false;
    }
    return MessageDlgQOR(QuestionDepassement(message, depassement), mtWarning, TMsgDlgButtons{mbOK, mbCancel}, 0) == mrOk;
}

// A document's ControleLigne replaces every check below, including the one for missing choices. In
// the frame's own path accepte is written only to refuse; on success it keeps the value the picker
// passed in.
void TCadreImputation::valider(bool& accepte, Currency montant) {
    TRCBCImputationsDBE2& p = *picker_;
    if (ControleLigne) {
        accepte = ControleLigne(montant);
        if (!accepte) return;
        EnregistrerLigne(montant);
        AfficherLignes();
        return;
    }
    // Must come before the overrun check, whose message reads the codes through the three selected
    // items.
    if (p.Imputation().ServiceId < 0 || p.Imputation().DomaineId < 0 || p.Imputation().ActiviteId < 0) {
        MessageDlgQOR(QStringLiteral("Vous devez choisir un service, un domaine et une activité."), mtWarning, mbOKOnly, 0);
        accepte = false;
        return;
    }
    if (Depassement(action_ == acModification, montant)) {
        const QString codes = QStringLiteral("%1 - %2 - %3")
                                  .arg(p.GetServiceItem()->Code, p.GetDomaineItem()->Code, p.GetActiviteItem()->Code);
        if (!special_) {
            MessageDlgQOR(QStringLiteral("Vous n'êtes pas autorisé à dépasser le crédit disponible de la ligne budgétaire ") +
                              codes,
                          mtWarning, mbOKOnly, 0);
            accepte = false;
            return;
        }
        // The part beyond the credit, quoted in the question: 400 typed against 300 available
        // gives 100. Any answer but OK refuses the line and stores nothing.
        const Currency depassement = montant - DisponibleSaisie(action_ == acModification);
        if (MessageDlgQOR(QuestionDepassement(QStringLiteral("Dépassement du crédit Disponible de la ligne budgétaire ") + codes,
                                              depassement),
                          mtWarning, TMsgDlgButtons{mbOK, mbCancel}, 0) != mrOk) {
            accepte = false;
            return;
        }
    }
    EnregistrerLigne(montant);
    AfficherLignes();
}

int TCadreImputation::ouvrirSaisie(Action action, const QString& caption) {
    // Set before the window opens, because preparerSaisie reads it when the picker reports its
    // initial state. Without a picker the document's dialogue receives index_ by reference and may
    // move it; with neither, the result counts as a cancel.
    action_ = action;
    if (picker_) {
        picker_->Charger(true);
        return picker_->Saisir(caption);
    }
    if (OuvrirDialogueLigne) return OuvrirDialogueLigne(action, index_, *lignes_);
    return mrCancel;
}

void TCadreImputation::Ajouter() {
    if (!lignes_ || LectureSeule()) return;
    if (lignes_->TypeDocument() == 3 && lignes_->Count() == 0 && lignes_->serieId < 0) {
        if (RefusSansSerie)
            RefusSansSerie();
        else
            MessageDlgQOR(QStringLiteral("Vous devez sélectionner une série avant de saisir une ligne d'imputation ?"),
                          mtWarning, mbOKOnly, 0);
        return;
    }
    // One past the last line, the place the new line will take; PreparerNouvelleLigne finds the
    // previous line from it.
    index_ = lignes_->Count();
    courante_ = nullptr;
    const int r = ouvrirSaisie(acAjout, QStringLiteral("Création d'une ligne d'imputation budgétaire"));
    // Brings index_ back onto an existing line when nothing was added at that place: 2 becomes 1
    // with two lines, and 0 becomes -1 with none.
    index_ = std::min(index_, lignes_->Count() - 1);
    // A cancel refreshes as well, since lines may already have been stored with the apply button
    // before the window was cancelled.
    if (r == mrOk || r == mrCancel) {
        AfficherLignes();
        surligner(index_);
    }
    MajActions();
}

void TCadreImputation::Modifier() {
    if (!lignes_ || LectureSeule() || liste_->topLevelItemCount() == 0 || !liste_->currentItem()) return;
    index_ = liste_->currentItem()->data(0, Qt::UserRole).toInt();
    courante_ = &lignes_->GetLigne(index_);
    const int r = ouvrirSaisie(acModification, QStringLiteral("Modification d'une ligne d'imputation budgétaire"));
    if (r == mrOk || r == mrCancel) {
        AfficherLignes();
        // index_ may have advanced during the entry, so the highlight goes to the line reached
        // last and not necessarily to the one opened.
        surligner(index_);
    }
}

// Has no read-only test, as this is the action left to a read-only frame. The tree is not rebuilt
// here after the window closes.
void TCadreImputation::Visualiser() {
    if (!lignes_ || liste_->topLevelItemCount() == 0 || !liste_->currentItem()) return;
    index_ = liste_->currentItem()->data(0, Qt::UserRole).toInt();
    courante_ = &lignes_->GetLigne(index_);
    ouvrirSaisie(acVisualisation, QStringLiteral("Visualisation d'une ligne d'imputation budgétaire"));
}

void TCadreImputation::Supprimer() {
    if (!lignes_ || LectureSeule() || liste_->topLevelItemCount() == 0 || !liste_->currentItem()) return;
    const int index = liste_->currentItem()->data(0, Qt::UserRole).toInt();
    TUneLigneImputation& l = lignes_->GetLigne(index);
    // A line can go when its MontantDisponible is zero or still equal to its amount. For an amount
    // of 250, a value of 40 refuses the deletion and 250 allows it.
    if (!l.MontantDisponible().isZero() && l.MontantDisponible() != l.Montant()) {
        MessageDlgQOR(QStringLiteral("Cette ligne d'imputation ne peut être supprimée."), mtWarning, mbOKOnly, 0);
        return;
    }
    if (MessageDlgQOR(QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne d'imputation ?"), mtWarning, mbYesNo,
                      0) != mrYes)
        return;
    // Cleared before the line is released, so courante_ is not left dangling; AfficherLignes then
    // points it at the last remaining line, if there is one.
    if (courante_ == &l) courante_ = nullptr;
    auto retiree = lignes_->RetirerLigne(l);  // the frame no longer shows it; it goes with this scope
    AfficherLignes();
    surligner(0);
    MajActions();
    // Called last, when the list, tree, total and actions already reflect the deletion.
    if (OnAfterSuppression) OnAfterSuppression();
}

// Follows the enabled state of the matching action, so a double click does no more than the button
// would.
void TCadreImputation::DoubleClic() {
    if (LectureSeule()) {
        if (visualiser_->isEnabled()) Visualiser();
    } else if (modifier_->isEnabled()) {
        Modifier();
    }
}

void TCadreImputation::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placer();
}

// Runs on each resize and at the end of InitColonnes, so a change to sansTotal shows at the next
// of these. Positions are relative to groupe_, which covers the whole frame.
void TCadreImputation::placer() {
    groupe_->setGeometry(0, 0, width(), height());
    // The line buttons stand at the bottom left, beside the total; without the total they keep a
    // strip of their own.
    const int bas = 40;
    // At a height of 300 the list takes 20 to 260 and the buttons start at 266. The minimum of 10
    // keeps the size positive in a very small frame.
    liste_->setGeometry(8, 20, std::max(10, width() - 16), std::max(10, height() - 20 - bas));
    int x = 8;
    for (QToolButton* b : boutons_) {
        b->adjustSize();
        b->setGeometry(x, height() - 34, b->width(), 26);
        x += b->width() + 4;
    }
    libelleTotal_->setVisible(!sansTotal);
    total_->setVisible(!sansTotal);
    total_->setGeometry(width() - 8 - 120, height() - 32, 120, 24);
    libelleTotal_->adjustSize();
    // Placed from the right edge, so its width must be up to date first: at a frame width of 760
    // the total starts at 632 and the label ends 8 pixels before it.
    libelleTotal_->move(width() - 8 - 120 - 8 - libelleTotal_->width(), height() - 28);
}

}  // namespace qor::pilvo::budget
