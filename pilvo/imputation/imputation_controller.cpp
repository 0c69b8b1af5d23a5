/*
 * Runs the life of an imputation line and supplies the database reads its heirs share. Insert and
 * Edit set the mode, clear the group, then let Read ask the owner for the external record and load
 * the combos from it; Post takes the selection back into that record and notifies the owner.
 * externe_ is the record exchanged with the owner, travail_ the one the fills and lookups work on.
 * Lists go through lireListe, which can remember them, and then into the group. The compatibility
 * table is a single instance shared by all controllers.
 */
#include "pilvo/imputation/imputation_controller.h"

#include "pilvo/budget/available_credit.h"
#include "platform/db/connection.h"

using namespace qor::pilvo::budget;

namespace qor::pilvo::imputation {

// ---- compatibility table ----

TableCompatibilite& TableCompatibilite::Instance() {
    // One table for the whole process, created at first use. Both the loaded lines and the last
    // search result are shared, so a result must be read before the next search replaces it.
    static TableCompatibilite table;
    return table;
}

// Builds the new content aside and moves it in at the end. If the query throws, the lines loaded
// before remain in use. Sorting by id fixes the order in which searches return their accounts.
void TableCompatibilite::Charger(db::Connection& c) {
    auto q = db::OpenStatement(c, QStringLiteral("SELECT DOMAINE, ACTIVITE, COMPTE FROM DOMAINES_ACTIVITES_COMPTES "
                                                 "ORDER BY DOMAINES_ACTIVITES_COMPTES_ID"));
    std::vector<Ligne> lignes;
    lignes.reserve(static_cast<std::size_t>(q->RecordCount()));
    // Each code is cut to a fixed width: 6 characters for the domain, 9 for the activity, 10 for
    // the account. A longer code from a caller can therefore not match.
    for (q->First(); !q->Eof(); q->Next())
        lignes.push_back({q->Fields(0).AsString().left(6), q->Fields(1).AsString().left(9),
                          q->Fields(2).AsString().left(10)});
    lignes_ = std::move(lignes);
}

// Collects the accounts of the lines accepted by garde, trimmed and without duplicates, in table
// order. Accounts "60", "60 " and "6251" give two results. The count is returned and the texts
// stay in resultat_ until the next search.
template <class Garde>
int TableCompatibilite::chercher(Garde garde) {
    resultat_.clear();
    for (const Ligne& l : lignes_) {
        if (!garde(l)) continue;
        const QString compte = l.compte.trimmed();
        if (!resultat_.contains(compte)) resultat_ << compte;
    }
    return static_cast<int>(resultat_.size());
}

// Both sides are trimmed, so padded columns compare equal to plain codes. The activity is ignored:
// the accounts of every activity of the domain are gathered.
int TableCompatibilite::ComptesPourDomaine(const QString& domaine) {
    const QString d = domaine.trimmed();
    return chercher([&](const Ligne& l) { return l.domaine.trimmed() == d; });
}

// Both codes must be on the same table line. A pair the table does not list gives 0, even if each
// code occurs elsewhere.
int TableCompatibilite::ComptesPourDomaineActivite(const QString& domaine, const QString& activite) {
    const QString d = domaine.trimmed(), a = activite.trimmed();
    return chercher([&](const Ligne& l) { return l.domaine.trimmed() == d && l.activite.trimmed() == a; });
}

int TableCompatibilite::ComptesPourActivite(const QString& activite) {
    const QString a = activite.trimmed();
    return chercher([&](const Ligne& l) { return l.activite.trimmed() == a; });
}

// ---- template ----

TCustomRecetteControler::TCustomRecetteControler(db::Connection& connexion) : connexion_(connexion) {}

// The hooks placed in the group capture this. They are removed here so that the group cannot call
// a destroyed controller, which requires the group to be alive still, or to have been detached
// earlier with a null pointer.
TCustomRecetteControler::~TCustomRecetteControler() { SetGroupCombobox(nullptr); }

// Releases the former group before taking the new one, so a group left behind no longer calls this
// controller. Null detaches. Giving the same group again simply sets its hooks anew.
void TCustomRecetteControler::SetGroupCombobox(TGroupeCombos* groupe) {
    if (groupe_ && groupe_ != groupe) {
        groupe_->OnComboboxSelectItem = nullptr;
        groupe_->OnComboboxChange = nullptr;
        groupe_->OnComboboxEnter = nullptr;
    }
    groupe_ = groupe;
    if (!groupe_) return;
    groupe_->OnComboboxSelectItem = [this](TReferenceType t, TReferenceDatas& r) { return ComboboxSelectItem(t, r); };
    groupe_->OnComboboxChange = [this](TReferenceType t) { ComboboxChange(t); };
    groupe_->OnComboboxEnter = [this](TReferenceType t) { ComboboxEnter(t); };
}

// Every access to the group goes through here, so a controller used before SetGroupCombobox throws
// std::logic_error instead of following a null pointer.
TGroupeCombos& TCustomRecetteControler::groupe() const {
    if (!groupe_) throw std::logic_error("imputation controller without its combo group");
    return *groupe_;
}

// The trace is sent before the handler and also without one, so the sequence of events can be
// followed when the owner handles none of them.
void TCustomRecetteControler::declencher(EvenementControleur e, const TReferenceDataNotifyEvent& evenement) {
    if (OnTrace) OnTrace(e);
    if (evenement) evenement(*this, externe_, recordCount);
}

int TCustomRecetteControler::GetCompteId() { return groupe().GetId(3); }

// id is the id of the reference account, not of the establishment's own account: the account lines
// are built with the former as their id.
void TCustomRecetteControler::SelectCompte(int id) { groupe().SelectId(3, id); }

// Makes record the working record first, so asking for an amount has a lasting effect.
// disponibleNiveau computes the same amount without it.
Currency TCustomRecetteControler::GetDisponible(TReferenceType niveau, const TReferenceDatas& record) {
    travail_ = record;
    return disponibleNiveau(niveau, record);
}

// Works on the service selected in row 0. With no selection the id is -1.
Currency TCustomRecetteControler::GetCreditsService(QString& typeServiceLu) {
    return creditsDuService(GetSelectedId(0), typeServiceLu);
}

// Adds up the budget lines below the given level. The service condition is in every query; the
// domain level adds the domain, and the activity level adds both. Any other level gives the total
// of the whole service.
Currency TCustomRecetteControler::disponibleNiveau(TReferenceType niveau, const TReferenceDatas& record) {
    QString sql = QStringLiteral(
        "SELECT SUM(BUDGETISE), SUM(CHARGES_BRUTES), SUM(ENGAGEMENTS_EN_COURS), SUM(LIQUIDATIONS_EN_COURS), "
        "SUM(REVERSEMENTS) FROM IMPUTATIONS WHERE SERVICE_ID = :SERVICE_ID");
    db::NamedValues v{{QStringLiteral("SERVICE_ID"), record.Service.Id}};
    if (niveau == rtDomaine || niveau == rtActivite) {
        sql += QStringLiteral(" AND DOMAINE_ID = :DOMAINE_ID");
        v.push_back({QStringLiteral("DOMAINE_ID"), record.Domaine.Id});
    }
    if (niveau == rtActivite) {
        sql += QStringLiteral(" AND ACTIVITE_ID = :ACTIVITE_ID");
        v.push_back({QStringLiteral("ACTIVITE_ID"), record.Activite.Id});
    }
    auto q = db::OpenStatement(connexion_, sql, v);
    // SUM without GROUP BY returns one row even when no budget line matches, with nulls in it. The
    // null test is therefore the one that catches this case and gives zero.
    if (q->IsEmpty() || q->Fields(0).IsNull()) return Currency();
    CompteursLigne c;
    c.budgetise = q->Fields(0).AsCurrency();
    c.chargesBrutes = q->Fields(1).AsCurrency();
    c.engagementsEnCours = q->Fields(2).AsCurrency();
    c.liquidationsEnCours = q->Fields(3).AsCurrency();
    c.reversements = q->Fields(4).AsCurrency();
    return Disponible(FormuleDisponible::Depense, c);
}

// typeServiceLu is written only when the service is found with a type. Otherwise it keeps the
// caller's value and the result is zero, so the caller should pass in a cleared string.
Currency TCustomRecetteControler::creditsDuService(int serviceId, QString& typeServiceLu) {
    auto q = db::OpenStatement(connexion_,
                               QStringLiteral("SELECT TYPE_SERVICE, CREDITS, MOUVEMENTS FROM SERVICE_RESTRICTION "
                                              "WHERE SERVICE_ID = :id AND ETABLISSEMENT_ID = :etablissement"),
                               {{QStringLiteral("id"), serviceId}, {QStringLiteral("etablissement"), etablissementId}});
    if (q->IsEmpty() || q->Fields(0).IsNull()) return Currency();
    typeServiceLu = q->Fields(0).AsString();
    return CreditsService(q->Fields(1).AsCurrency(), q->Fields(2).AsCurrency());
}

QStringList TCustomRecetteControler::imputationsExclues() {
    QStringList exclues;
    if (OnTrace) OnTrace(EvenementControleur::ExcludeImputations);
    if (OnExcludeImputations) OnExcludeImputations(*this, exclues);
    return exclues;
}

// Gives an empty string when nothing is excluded, so that callers can append the result to their
// SQL without testing it.
QString TCustomRecetteControler::conditionExclusion() {
    const QStringList exclues = imputationsExclues();
    return exclues.isEmpty() ? QString() : ClauseExclusionImputations(exclues);
}

// Runs a list query, or returns the remembered list for the same query. When lists are not
// remembered the reference points to lue_, which the next call overwrites, so it must be used up
// before another list is read.
const std::vector<TCustomRecetteControler::LigneListe>& TCustomRecetteControler::lireListe(
    Forme forme, const QString& sql, const db::NamedValues& valeurs) {
    QString cle;
    if (memoriserListes_) {
        // The key holds everything that shapes the result: the form, because it decides how
        // columns are read, then the SQL and each named value. The same text with SERVICE_ID=12
        // and SERVICE_ID=13 gives two entries. Control characters separate the parts, and null has
        // its own mark so that it differs from an empty string.
        cle = QString::number(static_cast<int>(forme)) + QLatin1Char('\x1f') + sql;
        for (const db::NamedValue& v : valeurs)
            cle += QLatin1Char('\x1f') + v.name + QLatin1Char('=') +
                   (v.value.isNull() ? QStringLiteral("\x1e") : v.value.toString());
        const auto it = listes_.find(cle);
        // A remembered list is returned without touching the database, so later changes to the
        // tables do not show in it.
        if (it != listes_.end()) return it->second;
    }
    std::vector<LigneListe> lignes;
    auto q = db::OpenStatement(connexion_, sql, valeurs);
    lignes.reserve(static_cast<std::size_t>(q->RecordCount()));
    for (q->First(); !q->Eof(); q->Next()) {
        LigneListe l;
        // The null is recorded beside the -1 because remplirDepuis treats a missing id differently
        // for accounts and for the other forms.
        l.idNul = q->Fields(0).IsNull();
        l.id = l.idNul ? -1 : q->Fields(0).AsInteger();
        l.code = q->Fields(1).AsString();
        l.libelle = q->Fields(2).AsString();
        l.texte = l.code + QStringLiteral(" - ") + l.libelle;
        l.troisiemeNul = q->Fields(3).IsNull();
        // The fourth column depends on the form: a reference id for services, the reserve for
        // domains and activities, the reference account for accounts. The account form also reads
        // a fifth column, so its query must select five.
        switch (forme) {
            case Forme::Service: l.troisiemeEntier = l.troisiemeNul ? -1 : q->Fields(3).AsInteger(); break;
            case Forme::Reserve: l.troisieme = q->Fields(3).AsString(); break;
            case Forme::Compte:
                l.troisiemeEntier = q->Fields(3).AsInteger();
                l.quatrieme = q->Fields(4).AsString();
                break;
        }
        lignes.push_back(std::move(l));
    }
    if (!memoriserListes_) {
        lue_ = std::move(lignes);
        return lue_;
    }
    return listes_[cle] = std::move(lignes);
}

// Adds lines to a row without emptying it. garder is optional and leaves out the lines it refuses;
// premiereSeulement stops after the first accepted line.
void TCustomRecetteControler::remplirDepuis(int ligne, Forme forme, const std::vector<LigneListe>& lignes,
                                            bool premiereSeulement, const std::function<bool(const LigneListe&)>& garder) {
    for (const LigneListe& l : lignes) {
        if (garder && !garder(l)) continue;
        // An account the establishment has not opened has no account id: its line still stands.
        if (forme != Forme::Compte && l.idNul) {
            // In single-line mode a first line without id ends the search, and the row stays empty
            // instead of taking the next line.
            if (premiereSeulement) break;
            continue;
        }
        switch (forme) {
            case Forme::Service: groupe().AjouterLigne(ligne, l.texte, TICRecord::Ref(l.id, l.troisiemeEntier, l.code)); break;
            case Forme::Reserve: groupe().AjouterLigne(ligne, l.texte, TICRecord::Res(l.id, l.code, l.troisieme)); break;
            case Forme::Compte:
                // The reference account's id fills both id places. An account not yet opened can
                // thus be selected like the others, and SelectCompte finds it.
                groupe().AjouterLigne(ligne, l.texte,
                                      TICRecord::Complet(l.troisiemeEntier, l.troisiemeEntier, l.code, l.quatrieme));
                break;
        }
        if (premiereSeulement) break;
    }
}

// The list returned by lireListe is consumed at once, which respects the short life of its
// reference. Call ViderLigne first when the row has to be replaced.
void TCustomRecetteControler::remplirLigne(int ligne, Forme forme, const QString& sql, const db::NamedValues& valeurs,
                                           bool premiereSeulement) {
    remplirDepuis(ligne, forme, lireListe(forme, sql, valeurs), premiereSeulement);
}

// Only creation needs full lists and a fresh compatibility table at this point. In the other modes
// the rows stay empty until LoadCombos.
void TCustomRecetteControler::Clear() {
    groupe().ViderTout();
    if (mode == mdCreation) {
        FillServices();
        FillDomaines();
        LoadCompatibility();
    }
}

// The mode is set first because Clear and LoadCombos both depend on it. The owner is told after
// the clearing, so what its handler prepares is not wiped out.
void TCustomRecetteControler::Insert() {
    mode = mdCreation;
    Clear();
    declencher(EvenementControleur::BeforeInsert, OnBeforeInsert);
    Read();
}

void TCustomRecetteControler::Edit() {
    mode = mdModification;
    Clear();
    declencher(EvenementControleur::BeforeEdit, OnBeforeEdit);
    Read();
    declencher(EvenementControleur::AfterEdit, OnAfterEdit);
}

// The owner must fill the external record before LoadCombos, which selects the combos from it.
// Loading first would show the record of the previous line.
void TCustomRecetteControler::Read() {
    declencher(EvenementControleur::BeforeRead, OnBeforeRead);
    declencher(EvenementControleur::ReadExternalData, OnReadExternalData);
    LoadCombos();
}

// Writes nothing to the database itself: storing the line is left to the handlers. The budget line
// is looked up before BeforePost so that both handlers find its id in externe_. It is -1 when no
// line matches, and CheckSelection is not called here.
void TCustomRecetteControler::Post() {
    groupe().LireReferences(externe_);
    externe_.ImputationId = GetImputationId(externe_);
    declencher(EvenementControleur::BeforePost, OnBeforePost);
    declencher(EvenementControleur::AfterPost, OnAfterPost);
}

int TCustomRecetteControler::GetImputationId(const TReferenceDatas& record) {
    // Several budget lines may share a service, domain and activity (one per account): the smallest
    // id is taken, so the same choice always gives the same line.
    // (Prepared once for the controller's life: every posted line runs it.)
    if (!imputationLigne_) {
        imputationLigne_ = db::NewStatement(
            connexion_, QStringLiteral("SELECT MIN(IMPUTATION_ID) FROM IMPUTATIONS WHERE SERVICE_ID = :SERVICE_ID "
                                       "AND DOMAINE_ID = :DOMAINE_ID AND ACTIVITE_ID = :ACTIVITE_ID"));
        imputationLigne_->Prepare();
    }
    // The statement is kept open for reuse, so it is closed before new values are bound, in case
    // an earlier call ended by an exception before its own Close.
    imputationLigne_->Close();
    db::Bind(*imputationLigne_, {{QStringLiteral("SERVICE_ID"), record.Service.Id},
                                 {QStringLiteral("DOMAINE_ID"), record.Domaine.Id},
                                 {QStringLiteral("ACTIVITE_ID"), record.Activite.Id}});
    imputationLigne_->Open();
    // MIN over no rows still returns one row, holding null. That null is how a combination without
    // budget line is recognised, and it becomes -1.
    const bool aucune = imputationLigne_->IsEmpty() || imputationLigne_->Fields(0).IsNull();
    // Also kept in travail_, where CheckSelection reads it. The account takes no part in the
    // search.
    travail_.ImputationId = aucune ? -1 : imputationLigne_->Fields(0).AsInteger();
    imputationLigne_->Close();
    return travail_.ImputationId;
}

// Reloads the shared table, so the new content applies to every controller, not just this one.
void TCustomRecetteControler::LoadCompatibility() { TableCompatibilite::Instance().Charger(connexion_); }

int TCustomRecetteControler::GetSelectedId(int ligne) const { return groupe().GetId(ligne); }

void TCustomRecetteControler::SelectById(int ligne, int id) { groupe().SelectId(ligne, id); }

// Puts one service in row 0. -1 means the service already in travail_; any other id replaces it
// there, even if the query then finds nothing and the row stays empty.
void TCustomRecetteControler::FillService(int id) {
    if (id != -1) travail_.Service.Id = id;
    groupe().ViderLigne(0);
    remplirLigne(0, Forme::Service,
                 QStringLiteral("SELECT SERVICE_ID, CODE, LIBELLE, SERVICE_REFERENCE_ID FROM SERVICE_RESTRICTION WHERE "
                                "ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND SERVICE_ID = :SERVICE_ID AND "
                                "RESTRICTION_SERVICE_ID = 0 ORDER BY CODE"),
                 {{QStringLiteral("ETABLISSEMENT_ID"), etablissementId}, {QStringLiteral("SERVICE_ID"), travail_.Service.Id}},
                 true);
}

// Same rule as FillService: -1 keeps the working id. The row ends up with one domain at most, and
// nothing is selected yet.
void TCustomRecetteControler::FillDomaine(int id) {
    if (id != -1) travail_.Domaine.Id = id;
    groupe().ViderLigne(1);
    remplirLigne(1, Forme::Reserve,
                 QStringLiteral("SELECT DOMAINE_ID, CODE, LIBELLE, RESERVE FROM DOMAINE_RESTRICTION WHERE "
                                "ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND DOMAINE_ID = :DOMAINE_ID AND "
                                "RESTRICTION_DOMAINE_ID = 0 ORDER BY CODE"),
                 {{QStringLiteral("ETABLISSEMENT_ID"), etablissementId}, {QStringLiteral("DOMAINE_ID"), travail_.Domaine.Id}},
                 true);
}

// Unlike the service and domain versions, the query has no establishment condition: the activity
// id alone identifies the line.
void TCustomRecetteControler::FillActivite(int id) {
    if (id != -1) travail_.Activite.Id = id;
    groupe().ViderLigne(2);
    remplirLigne(2, Forme::Reserve,
                 QStringLiteral("SELECT ACTIVITE_ID, CODE, LIBELLE, RESERVE FROM ACTIVITE_RESTRICTION WHERE "
                                "RESTRICTION_ACTIVITE_ID = 0 AND ACTIVITE_ID = :ACTIVITE_ID ORDER BY CODE"),
                 {{QStringLiteral("ACTIVITE_ID"), travail_.Activite.Id}}, true);
}

// Reads the reference account directly, without the use, capital-operation and compatibility
// conditions of the full list. An account already on a document can thus be shown even if it would
// no longer be offered.
void TCustomRecetteControler::FillCompteReference(int referenceId) {
    if (groupe().NombreLignes() < 4) return;
    groupe().ViderLigne(3);
    auto q = db::OpenStatement(connexion_,
                               QStringLiteral("SELECT NUMERO, LIBELLE, COMPTE_REFERENCE_ID FROM COMPTES_REFERENCES "
                                              "WHERE COMPTE_REFERENCE_ID = :COMPTE_REFERENCE_ID ORDER BY NUMERO"),
                               {{QStringLiteral("COMPTE_REFERENCE_ID"), referenceId}});
    // An unknown id, -1 for instance when no account has it, leaves the row empty, and a later
    // SelectCompte then selects nothing.
    if (q->IsEmpty()) return;
    q->First();
    const int ref = q->Fields(2).AsInteger();
    // The id is given twice, as in the full list, so the same SelectCompte works after either
    // fill. The reserve is not read here.
    groupe().AjouterLigne(3, q->Fields(0).AsString() + QStringLiteral(" - ") + q->Fields(1).AsString(),
                          TICRecord::Ref(ref, ref, q->Fields(0).AsString()));
}

}  // namespace qor::pilvo::imputation
