/*
 * Shows budget lines in a read-only table inside a panel that folds away once a row is picked.
 * Activation builds a query from the stored parameters, opens it and hands it to the table model;
 * the ids of the picked row are then read back from that same query. The query therefore has to
 * stay open as long as the model shows it, and the model is detached before the query is closed or
 * replaced.
 */
#include "pilvo/budget/ui/budget_line_grid.h"

#include <QHeaderView>
#include <QScrollBar>

#include "framework/exceptions.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"

namespace qor::pilvo::budget {

TGrilleImputationRCBC::TGrilleImputationRCBC(QWidget* parent) : TCustomExpandPanel(parent) {
    SetFrame(true);
    grille_ = new QTableView(this);
    grille_->setObjectName(QStringLiteral("GrilleImputation"));
    grille_->setGeometry(10, 14, std::max(20, width() - 20), std::max(20, height() - 20));
    grille_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille_->setSelectionMode(QAbstractItemView::SingleSelection);
    grille_->verticalHeader()->hide();
    grille_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grille_->horizontalHeader()->setSectionsMovable(false);
    grille_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    modele_ = new DatasetTableModel(this);
    grille_->setModel(modele_);
    connect(grille_, &QTableView::clicked, this, guarded([this] { selectionChangee(); }));
    connect(this, &TCustomExpandPanel::OnExpand, this, guarded([this] { ajuster(); }));
}

// The model is a child object, deleted only by the base destructor, after this class's own members
// are gone; detaching here keeps it from pointing at a destroyed query.
TGrilleImputationRCBC::~TGrilleImputationRCBC() { modele_->SetDataset(nullptr); }

bool TGrilleImputationRCBC::GetActive() const { return requete_ && requete_->Active(); }

// Changes only the parameters: a query already open keeps its rows until the next activation.
void TGrilleImputationRCBC::SetRestriction(TQORRestriction r, bool avec) {
    if (avec)
        p_.restrictions.insert(r);
    else
        p_.restrictions.erase(r);
}

// Activating again rebuilds the query from scratch, so changed parameters take effect. Any
// standard exception leaves the grid closed and detached, and comes out as an EQorError with the
// cause appended.
void TGrilleImputationRCBC::SetActive(bool active) {
    try {
        modele_->SetDataset(nullptr);
        if (requete_) requete_->Close();
        if (active) {
            if (!connexion_) throw EQorError(QStringLiteral("pas de connexion"));
            // Emptied first, so exclusions from an earlier activation don't pile up.
            p_.imputationsExclues.clear();
            if (OnExcludeImputations) OnExcludeImputations(p_.imputationsExclues);
            p_.nomBase = connexion_->Params().database;
            const auto r = ConstruireRequeteGrille(p_);
            sql_ = r.sql;
            requete_ = db::NewStatement(*connexion_, r.sql, r.valeurs);
            requete_->Open();
            presenter();
        }
        ajuster();
    } catch (const std::exception& e) {
        if (requete_) requete_->Close();
        modele_->SetDataset(nullptr);
        throw EQorError(QStringLiteral("Erreur à l'activation / désactivation de la requête - ") +
                        QString::fromUtf8(e.what()));
    }
}

void TGrilleImputationRCBC::presenter() {
    grille_->setUpdatesEnabled(false);
    for (const char* montant : {"BUDGETISE", "MTDISPO"}) {
        if (db::Field* f = requete_->FindField(QString::fromLatin1(montant)))
            f->SetOnGetText([](const db::Field& x) { return x.IsNull() ? QString() : MontantToStr(x.AsCurrency()); });
    }
    modele_->SetDataset(requete_.get());
    const std::pair<const char*, const char*> titres[] = {{"CODESERVICE", "Service"}, {"CODEDOMAINE", "Domaine"},
                                                          {"CODEACTIVITE", "Activite"}, {"CODECOMPTE", "Compte"},
                                                          {"BUDGETISE", "Budget"},      {"MTDISPO", "Disponible"}};
    // Columns without a title are hidden but stay in the query, where GetIdColonne can still read
    // them. The account column shows on the revenue side only.
    for (int i = 0; i < requete_->FieldCount(); ++i) {
        const QString nom = requete_->Fields(i).FieldName().toUpper();
        bool montre = false;
        for (const auto& [champ, titre] : titres)
            if (nom == QLatin1String(champ) && (nom != QLatin1String("CODECOMPTE") || p_.side == sRecette)) {
                modele_->SetColumnTitle(i, QString::fromUtf8(titre));
                montre = true;
            }
        grille_->setColumnHidden(i, !montre);
    }
    grille_->setUpdatesEnabled(true);
}

void TGrilleImputationRCBC::ajuster() {
    if (State() == esCollapse) return;
    // The floor of 20 keeps the size positive: a width of 40 would give 15, so 20 is used.
    grille_->setGeometry(10, 14, std::max(20, width() - 25), std::max(20, height() - 25));
}

void TGrilleImputationRCBC::resizeEvent(QResizeEvent* event) {
    TCustomExpandPanel::resizeEvent(event);
    ajuster();
}

// Gives -1 when the query is closed or empty, or the field is null. Without a current row, the
// query's own current record is read.
int TGrilleImputationRCBC::GetIdColonne(int champ) const {
    if (!GetActive() || requete_->IsEmpty()) return -1;
    const QModelIndex i = grille_->currentIndex();
    // Model rows count from 0 and records from 1: row 0 is record 1.
    if (i.isValid()) requete_->SetRecNo(i.row() + 1);
    db::Field& f = requete_->Fields(champ);
    return f.IsNull() ? -1 : f.AsInteger();
}

void TGrilleImputationRCBC::selectionChangee() {
    if (State() != esExpand) return;
    // Listeners are told before the panel folds.
    if (OnSelectChanged) OnSelectChanged();
    SetState(esCollapse);
}

}  // namespace qor::pilvo::budget
