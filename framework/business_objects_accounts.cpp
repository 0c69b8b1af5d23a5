/*
 * Turns query rows into ledger accounts, means of payment and natures, then answers the questions
 * asked about them. The loaders walk a dataset from its first row, append items to the list and
 * give them the account and slots that a bare item lacks. A means or nature owns its account and
 * the account owns its function list, so a function test on a means goes down to the slots.
 * Deletion is a state and not a removal: marked items stay in the list, and each search decides
 * whether they count.
 */
#include "framework/business_objects_accounts.h"

#include "framework/business_objects_rows.h"

namespace qor {

// ---- functions and accounts ----

TFonctions::TFonctions() : TItemUpdatableList(TItemClass::Of<TFonction>()) {
    // The slots must exist before a loader runs, since the loaders write them by index and add
    // none.
    for (int i = 0; i < kSlots; ++i) AddEtat(isNew);
}

bool TFonctions::Contains(const QString& code) const {
    for (int i = 0; i < Count(); ++i)
        if (Fonction(i).FONCTION_ID() == code) return true;
    return false;
}

std::unique_ptr<TCompteCG> TCompteCG::Create() {
    auto compte = std::make_unique<TCompteCG>();
    compte->CreerFonctions();
    return compte;
}

// The previous list is freed by the assignment, so a reference taken earlier from Fonctions() must
// not be used afterwards.
TFonctions& TCompteCG::CreerFonctions() {
    fonctions_ = std::make_unique<TFonctions>();
    return *fonctions_;
}

bool TCompteCG::Load(db::Dataset& query) {
    // Assigning the fields directly, not through the tracking setters, is what leaves the state
    // alone. The caller places the dataset on the row; the key, NUMCP and the functions keep their
    // values.
    numero_ = rows::Trimmed(query, QStringLiteral("NUMERO"));
    libelle_ = rows::Trimmed(query, QStringLiteral("LIBELLE"));
    return true;
}

bool TCompteCG::HasFonction(const QString& code) const {
    return fonctions_ && fonctions_->Contains(code);
}

void TCompteCGs::Load(db::Dataset& query) {
    // Rows are appended to what the list already holds, so a second call on the same list adds the
    // accounts again.
    for (query.First(); !query.Eof(); query.Next()) {
        auto& compte = static_cast<TCompteCG&>(Add());
        compte.SetID(rows::TrimmedAt(query, 0));
        compte.SetNUMERO(query.Fields(1).AsString());
        compte.SetNUMCP(query.Fields(2).AsString());
        compte.SetLIBELLE(query.Fields(3).AsString());
        compte.autorisationId_ = rows::TrimmedAt(query, 4);
        compte.etat_ = rows::TrimmedAt(query, 5);
    }
}

// A change of number opens an account and the rows that follow only fill its slots. Rows 512/BORD,
// 512/DEPTR, 531/CAISS give two accounts, the first with slots 0 and 1 filled, the second with
// slot 0. Unsorted rows would open a second account for a number already met.
void TCompteCGs::LoadFonctions(db::Dataset& query) {
    TCompteCG* current = nullptr;
    QString previousNumber;
    int slot = 0;
    for (query.First(); !query.Eof(); query.Next()) {
        const QString number = query.Fields(1).AsString();
        // The null test serves a first row whose number is empty: it would equal the initial
        // previousNumber and no account would be opened.
        if (current == nullptr || number != previousNumber) {
            current = &static_cast<TCompteCG&>(Add());
            current->SetID(rows::TrimmedAt(query, 0));
            current->SetNUMERO(number);
            current->SetNUMCP(query.Fields(2).AsString());
            current->SetLIBELLE(query.Fields(3).AsString());
            current->etat_ = rows::TrimmedAt(query, 5);
            // Add builds a bare account; without this list Fonctions() would be null when the slot
            // is written below.
            current->CreerFonctions();
            slot = 0;
        }
        // A 51st function of one account is refused by the list (EListError): 50 slots is the rule.
        current->Fonctions()->Fonction(slot).SetFONCTION_ID(rows::TrimmedAt(query, 4));
        // A row with an empty function code uses up a slot too.
        ++slot;
        previousNumber = number;
    }
}

// ---- means of payment ----

std::unique_ptr<TMoyenReglement> TMoyenReglement::Create() {
    auto moyen = std::make_unique<TMoyenReglement>();
    moyen->CreerCompte();
    moyen->SetEtat(isUnchanged);
    return moyen;
}

// Replaces and frees any previous account, along with its function list; pointers obtained from
// Compte() before the call no longer hold.
TCompteCG& TMoyenReglement::CreerCompte() {
    compte_ = TCompteCG::Create();
    return *compte_;
}

void TMoyenReglements::Load(db::Dataset& query) {
    // A means' rows follow one another, one per function of its account; two means may share an
    // account (each side's cash), so a new means starts with a new means key, not a new account.
    TMoyenReglement* current = nullptr;
    QString previousMeans;
    int slot = 0;
    for (query.First(); !query.Eof(); query.Next()) {
        const QString account = rows::Trimmed(query, QStringLiteral("COMPTE_CG_ID"));
        const QString means = rows::Trimmed(query, QStringLiteral("MOYEN_REGLEMENT_ID"));
        // Example: means 7 and means 8 both on account 53 with CAISS give two means, each owning
        // its own copy of the account, with CAISS in slot 0 of each.
        if (current == nullptr || means != previousMeans) {
            current = &static_cast<TMoyenReglement&>(Add());
            current->SetID(rows::Trimmed(query, QStringLiteral("MOYEN_REGLEMENT_ID")));
            current->habilitationId_ = rows::Trimmed(query, QStringLiteral("HABILITATION_VAVUV_ID"));
            current->code_ = rows::Trimmed(query, QStringLiteral("CODE"));
            current->libelle_ = rows::Trimmed(query, QStringLiteral("LIBELLE"));
            current->utilisable_ = rows::Trimmed(query, QStringLiteral("UTILISABLE"));
            current->transfere_ = rows::Trimmed(query, QStringLiteral("TRANSFERE"));
            current->bordereau_ = rows::Trimmed(query, QStringLiteral("BORDEREAU"));
            current->nbChequesBordereau_ = rows::Integer(query, QStringLiteral("NB_CHEQUES_BORDEREAU"));
            current->avanceRecette_ = rows::Trimmed(query, QStringLiteral("AVANCE_RECETTE"));
            TCompteCG& compte = current->CreerCompte();
            compte.SetID(account);
            compte.SetNUMERO(rows::Trimmed(query, QStringLiteral("NUMERO_CG")));
            compte.SetLIBELLE(rows::Trimmed(query, QStringLiteral("LIBELLE_CG")));
            // Add hands over an item in state new. Left so, each loaded means would be taken by
            // IsCompteNouveau for one just added.
            current->SetEtat(isUnchanged);
            slot = 0;
        }
        // The slots are there because CreerCompte builds the account through TCompteCG::Create.
        current->Compte()->Fonctions()->Fonction(slot).SetFONCTION_ID(
            rows::Trimmed(query, QStringLiteral("FONCTION_ID")));
        ++slot;
        previousMeans = means;
    }
}

TMoyenReglement& TMoyenReglements::AddMoyenReglement() {
    auto& moyen = static_cast<TMoyenReglement&>(AddEtat(isNew));
    moyen.CreerCompte();
    return moyen;
}

void TMoyenReglements::SupprimerTout() {
    // The means stay in the list and in Count(); IsUtilisable is what hides them from most
    // searches.
    for (int i = 0; i < Count(); ++i) Moyen(i).SetEtat(isDeleted);
}

bool TMoyenReglements::IsCompteNouveau(const QString& compteCgId) const {
    for (int i = 0; i < Count(); ++i) {
        const TMoyenReglement& m = Moyen(i);
        // The test on Compte() lets a bare means be passed over. Two means may share an account,
        // so one key can be reported both new and deleted.
        if (m.Etat() == isNew && m.Compte() && m.Compte()->ID() == compteCgId) return true;
    }
    return false;
}

bool TMoyenReglements::IsCompteSupprime(const QString& compteCgId) const {
    for (int i = 0; i < Count(); ++i) {
        const TMoyenReglement& m = Moyen(i);
        if (m.Etat() == isDeleted && m.Compte() && m.Compte()->ID() == compteCgId) return true;
    }
    return false;
}

bool TMoyenReglements::AppliquerTypeHabil(const QString& type) {
    for (int i = 0; i < Count(); ++i) {
        TMoyenReglement& m = Moyen(i);
        // With type "RA", a means "RRA" becomes "RA", "RA" is left alone and "RR" is marked
        // deleted. With type "RRA", both "RA" and "RR" are marked deleted.
        if (m.IsMixte())
            m.SetAVANCE_RECETTE(type);
        else if (m.AVANCE_RECETTE() != type)
            m.SetEtat(isDeleted);
    }
    return false;
}

template <class Pred>
TMoyenReglement* TMoyenReglements::firstUsable(Pred pred) const {
    // The state and UTILISABLE are tested before the predicate, so the predicates below need not
    // repeat them. The pointer returned belongs to the list.
    for (int i = 0; i < Count(); ++i) {
        TMoyenReglement& m = Moyen(i);
        if (m.IsUtilisable() && pred(m)) return &m;
    }
    return nullptr;
}

TMoyenReglement* TMoyenReglements::GetDepot() const {
    return firstUsable([](const TMoyenReglement& m) { return m.IsDepot(); });
}
TMoyenReglement* TMoyenReglements::GetDepotAvances() const {
    return firstUsable([](const TMoyenReglement& m) { return m.IsDepotAvances(); });
}
TMoyenReglement* TMoyenReglements::GetDepotRecettes() const {
    return firstUsable([](const TMoyenReglement& m) { return m.IsDepotRecettes(); });
}
TMoyenReglement* TMoyenReglements::GetDEPCC() const {
    return firstUsable([](const TMoyenReglement& m) { return m.HasFonctionDEPCC(); });
}
bool TMoyenReglements::ExisteDEPTR() const {
    return firstUsable([](const TMoyenReglement& m) { return m.HasFonctionDEPTR(); }) != nullptr;
}
// The side is not looked at: with one cash for advances and one for receipts, the first in the
// list is returned.
TMoyenReglement* TMoyenReglements::GetCaisse() const {
    return firstUsable([](const TMoyenReglement& m) { return m.HasFonctionCAISS(); });
}
// A mixed cash serves both sides, so a single "RRA" means satisfies this test and the receipts
// one.
bool TMoyenReglements::ExisteCaisseAvances() const {
    return firstUsable([](const TMoyenReglement& m) {
               return m.HasFonctionCAISS() && (m.IsAvance() || m.IsMixte());
           }) != nullptr;
}
bool TMoyenReglements::ExisteCaisseRecettes() const {
    return firstUsable([](const TMoyenReglement& m) {
               return m.HasFonctionCAISS() && (m.IsRecette() || m.IsMixte());
           }) != nullptr;
}
bool TMoyenReglements::ExisteCHEQB() const {
    return firstUsable([](const TMoyenReglement& m) { return m.HasFonctionCHEQB(); }) != nullptr;
}
TMoyenReglement* TMoyenReglements::GetChequesVacances() const {
    return firstUsable([](const TMoyenReglement& m) { return m.HasFonctionCHVAC(); });
}
bool TMoyenReglements::ExisteCBD() const {
    return firstUsable([](const TMoyenReglement& m) { return m.HasFonctionCBD(); }) != nullptr;
}
bool TMoyenReglements::ExisteCBR() const {
    return firstUsable([](const TMoyenReglement& m) { return m.HasFonctionCBR(); }) != nullptr;
}
bool TMoyenReglements::ExisteCCPEN() const {
    return firstUsable([](const TMoyenReglement& m) { return m.HasFonctionCCPEN(); }) != nullptr;
}

// Goes round firstUsable on purpose of covering every state: it can be true while ExisteDEPTR is
// false, for instance when the sole DEPTR means is marked deleted.
bool TMoyenReglements::ExisteDEPTRAvances() const {
    for (int i = 0; i < Count(); ++i)
        if (Moyen(i).HasFonctionDEPTR() && Moyen(i).IsDepotAvances()) return true;
    return false;
}

bool TMoyenReglements::ExisteDEPTRRecettes() const {
    for (int i = 0; i < Count(); ++i)
        if (Moyen(i).HasFonctionDEPTR() && Moyen(i).IsDepotRecettes()) return true;
    return false;
}

// The three counts do not overlap: usable means "RA", "RRA" and "RR" give 1 each, the mixed one
// being counted in CountMixtes alone.
int TMoyenReglements::CountAvances() const {
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (Moyen(i).IsUtilisable() && Moyen(i).IsAvance()) ++n;
    return n;
}

int TMoyenReglements::CountRecettes() const {
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (Moyen(i).IsUtilisable() && Moyen(i).IsRecette()) ++n;
    return n;
}

int TMoyenReglements::CountMixtes() const {
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (Moyen(i).IsUtilisable() && Moyen(i).IsMixte()) ++n;
    return n;
}

// ---- natures ----

TCompteCG& TNatureRegie::CreerCompte() {
    compte_ = TCompteCG::Create();
    return *compte_;
}

// Gives the nature its account but, unlike TMoyenReglement::Create, sets no state.
std::unique_ptr<TNatureRecette> TNatureRecette::Create() {
    auto nature = std::make_unique<TNatureRecette>();
    nature->CreerCompte();
    return nature;
}

std::unique_ptr<TNatureDepense> TNatureDepense::Create() {
    auto nature = std::make_unique<TNatureDepense>();
    nature->CreerCompte();
    return nature;
}

void TNaturesLoader::LoadCommon(TNatureRegie& nature, db::Dataset& query, const QString& keyColumn) {
    nature.SetID(rows::Trimmed(query, keyColumn));
    // The account comes with 50 empty slots that no nature loader fills, so its named function
    // tests answer false.
    TCompteCG& compte = nature.CreerCompte();
    compte.SetID(rows::Trimmed(query, QStringLiteral("COMPTE_CG_ID")));
    compte.SetNUMERO(rows::Trimmed(query, QStringLiteral("NUMERO_CG")));
    compte.SetLIBELLE(rows::Trimmed(query, QStringLiteral("LIBELLE_CG")));
    compte.autorisationId_ = rows::Trimmed(query, QStringLiteral("AUTORISATION_ID"));
    nature.transfere_ = rows::FirstChar(query, QStringLiteral("TRANSFERE"));
    nature.utilisable_ = rows::FirstChar(query, QStringLiteral("UTILISABLE"));
    nature.code_ = rows::Trimmed(query, QStringLiteral("CODE"));
    nature.libelle_ = rows::Trimmed(query, QStringLiteral("LIBELLE"));
    // Comes after the fields so that the row just read does not count as a change in HasChanges.
    nature.SetEtat(isUnchanged);
}

void TNaturesLoader::LoadMontant(TNatureDepense& nature, db::Dataset& query) {
    // Written to the field and not through the tracked setter, which keeps the unchanged state
    // that LoadCommon has just set.
    nature.montantMax_ = rows::Amount(query, QStringLiteral("MONTANT_MAX"));
}

void TNaturesRecettes::Load(db::Dataset& query) {
    for (query.First(); !query.Eof(); query.Next())
        TNaturesLoader::LoadCommon(static_cast<TNatureRecette&>(Add()), query,
                                   QStringLiteral("NATURE_RECETTE_ID"));
}

void TNaturesDepenses::Load(db::Dataset& query) {
    for (query.First(); !query.Eof(); query.Next()) {
        auto& nature = static_cast<TNatureDepense&>(Add());
        TNaturesLoader::LoadCommon(nature, query, QStringLiteral("NATURE_DEPENSE_ID"));
        TNaturesLoader::LoadMontant(nature, query);
    }
}

}  // namespace qor
