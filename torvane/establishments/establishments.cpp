/*
 * Reads and writes the ETABLISSEMENTS rows and their REGIES cash offices for an editing dialog,
 * and holds the rules on when either may be changed or deleted. Two outside views of the data
 * exist: the grid queries, which list rows, and the single-record reads. Loading a record also
 * takes a fingerprint of its columns and cash offices; ecrireFiche compares that fingerprint with
 * the database before a write and takes it again afterwards. The write methods start no
 * transaction themselves, so a caller brackets them with OuvrirEdition and ValiderEdition or
 * AnnulerEdition, or passes them to EnTransaction. Refusals meant for the user travel as
 * EDBRemonter, or as the text SupprimerEtablissement returns, while other database errors are
 * logged and thrown again.
 */
#include "torvane/establishments/establishments.h"

#include <type_traits>

#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "torvane/shell/administration.h"

namespace qor::torvane::establishments {

namespace {

const QString kPrefixe = QStringLiteral("TORVANE : ");
// Check letters indexed by a remainder modulo 23, so the string must keep exactly 23 characters in
// this order. I, O and Q are absent.
const QString kLettres = QStringLiteral("ABCDEFGHJKLMNPRSTUVWXYZ");

// Removes trailing whitespace only; unlike trimmed(), leading spaces stay part of the value.
QString rtrim(QString s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    s.truncate(n);
    return s;
}

// Gives the digit a code character counts for, or -1 when it has none, as for a lower-case letter
// or punctuation. Letters are worth their place in their group plus one: C gives 3, L gives 3, and
// S gives 2.
int chiffre(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
    // A..I give 1..9, J..R give 1..9, S..Z give 2..9.
    static const QString groupes[] = {QStringLiteral("ABCDEFGHI"), QStringLiteral("JKLMNOPQR"), QStringLiteral(" STUVWXYZ")};
    for (const QString& g : groupes) {
        const qsizetype i = g.indexOf(c);
        // The third group starts with a space so that S sits at index 1. That filler is found by
        // indexOf too, and without the second test a space in a code would count as 1.
        if (i >= 0 && c != QLatin1Char(' ')) return static_cast<int>(i) + 1;
    }
    return -1;
}

QString oN(bool b) { return b ? QStringLiteral("O") : QStringLiteral("N"); }

}  // namespace

// Turns the first seven characters into a decimal number and checks that the eighth is the letter
// its remainder modulo 23 selects. For A000012V, A counts as 1, the number is 1000012, the
// remainder is 18 and kLettres holds V there. The comparison is case-sensitive.
bool NumeroValide(const QString& code) {
    if (code.size() < 8) return false;
    // Seven digits reach at most 9999999, which fits even a 32-bit long.
    long n = 0;
    for (int i = 0; i < 7; ++i) {
        const int d = chiffre(code.at(i));
        if (d < 0) return false;
        n = n * 10 + d;
    }
    return code.at(7) == kLettres.at(static_cast<int>(n % 23));
}

// Only prepares the two grid queries; no rows are read until OuvrirGrille or OuvrirGrilleRegies
// opens them.
TdmEtablissements::TdmEtablissements(TdmMain& dm, const SessionContext& session)
    : qrGrilleVisu(&dm.MyConnection()),
      qrGrilleVisuRegies(&dm.MyConnection()),
      dm_(dm),
      session_(session),
      admin_(std::make_unique<TdmAdministration>(dm, session_)) {
    // The flags are shown as Oui or Non, but a value other than O or N, NULL included, falls to
    // the ELSE branch and appears as stored.
    qrGrilleVisu.SetSQL(QStringLiteral(
        "SELECT E.ETABLISSEMENT_ID, E.PATRONYME, E.TYPE_STRUCTURE, "
        "CASE UPPER(TRIM(E.COMPTA_BUD)) WHEN 'O' THEN 'Oui' WHEN 'N' THEN 'Non' ELSE E.COMPTA_BUD END AS C_BUD, "
        "CASE UPPER(TRIM(E.COMPTA_GENE)) WHEN 'O' THEN 'Oui' WHEN 'N' THEN 'Non' ELSE E.COMPTA_GENE END AS C_GEN, "
        "CASE WHEN EXISTS (SELECT 1 FROM REGIES R WHERE R.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID) THEN 'Oui' ELSE 'Non' "
        "END AS REGIES FROM ETABLISSEMENTS E ORDER BY E.ETABLISSEMENT_ID"));
    qrGrilleVisuRegies.SetSQL(QStringLiteral(
        "SELECT VAVUV_ID, REGISSEUR FROM REGIES WHERE ETABLISSEMENT_ID = :code ORDER BY VAVUV_ID"));
}

TdmEtablissements::~TdmEtablissements() {
    // The grids are closed before the rollback below ends the transaction.
    for (db::Query* q : {&qrGrilleVisu, &qrGrilleVisuRegies})
        if (q->Active()) q->Close();
    // An edit neither validated nor cancelled is undone here. The exception is swallowed because
    // one leaving a destructor would terminate the program.
    if (edition_) {
        try {
            dm_.Rollback();
        } catch (...) {
            // Nothing more to undo.
        }
    }
}

// Puts the exception text and the name of the failing operation in the detail part of the log
// entry, for example "... (TdmEtablissements.AjoutRegisseur)".
void TdmEtablissements::log(const QString& text, const std::exception& e, const QString& operation) {
    dm_.Log('I', kPrefixe + text, QString::fromUtf8(e.what()) + QStringLiteral(" (TdmEtablissements.") + operation +
                                      QLatin1Char(')'));
}

// ---- transactions ----

void TdmEtablissements::OuvrirEdition() {
    // One edit at a time: an edit still open is rolled back, not continued. The flag is set after
    // StartTrans, so a failure to start leaves no edit marked as open.
    if (edition_) AnnulerEdition();
    dm_.StartTrans(true);
    edition_ = true;
}

// Ends the edit by committing. On success the current fingerprint becomes the one to return to; on
// failure the previous one is restored, since the writes it described did not take effect.
void TdmEtablissements::ValiderEdition() {
    if (!edition_) throw EQorError(QStringLiteral("Aucune transaction en cours."));
    // Cleared before the commit so that, whatever the outcome, neither AnnulerEdition nor the
    // destructor rolls back a second time.
    edition_ = false;
    try {
        dm_.CommitTrans();
        valideeEmpreinte_ = empreinte_.Valeur();
    } catch (...) {
        empreinte_.Adopter(valideeEmpreinte_);
        // A failing rollback is ignored so that the rethrow below passes on the commit error,
        // which is the one that explains the failure.
        try {
            dm_.Rollback();
        } catch (...) {
        }
        throw;
    }
}

// Drops the open edit, and does nothing when there is none, so it can be called on any exit path.
// The flag and fingerprint are reset before Rollback, so they are already right if Rollback
// throws.
void TdmEtablissements::AnnulerEdition() {
    if (!edition_) return;
    edition_ = false;
    empreinte_.Adopter(valideeEmpreinte_);
    dm_.Rollback();
}

bool TdmEtablissements::EditionOuverte() const { return edition_; }

// Runs the work in a transaction of its own and commits only when the work returns true. On false
// or on an exception the guard goes out of scope without Commit. It neither reads nor sets
// edition_, so EditionOuverte does not report this transaction.
bool TdmEtablissements::EnTransaction(const std::function<bool()>& travail) {
    TransactionGuard transaction(dm_, true);
    if (!travail()) return false;
    transaction.Commit();
    return true;
}

// ---- lists ----

void TdmEtablissements::OuvrirGrille() {
    // Closing first makes Open run the query again, so rows written since the last display appear.
    qrGrilleVisu.Close();
    qrGrilleVisu.Open();
}

void TdmEtablissements::OuvrirGrilleRegies(const QString& code) {
    // The query is closed before its parameter changes, then opened again for the new
    // establishment.
    qrGrilleVisuRegies.Close();
    qrGrilleVisuRegies.ParamByName(QStringLiteral("code")).SetAsString(code);
    qrGrilleVisuRegies.Open();
}

// Reads one establishment without touching the fingerprint. For an unknown code the result comes
// back as constructed, so callers test existe before using the other members.
TEtablissement TdmEtablissements::LireEtablissement(const QString& code) {
    TEtablissement e;
    auto q = db::OpenStatement(conn(),
                               QStringLiteral("SELECT ETABLISSEMENT_ID, PATRONYME, TYPE_STRUCTURE, UPPER(TRIM(COMPTA_BUD)), "
                                              "UPPER(TRIM(COMPTA_GENE)), EXISTS (SELECT 1 FROM REGIES R WHERE "
                                              "R.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID) FROM ETABLISSEMENTS E "
                                              "WHERE ETABLISSEMENT_ID = :code"),
                               {{QStringLiteral("code"), code}});
    if (q->IsEmpty()) return e;
    e.existe = true;
    // Fields are read by position, so these indexes must follow the order of the SELECT list.
    e.code = rtrim(q->Fields(0).AsString());
    e.patronyme = rtrim(q->Fields(1).AsString());
    e.typeStructure = q->Fields(2).IsNull() ? 0 : q->Fields(2).AsInteger();
    // The SQL already trims and upper-cases the flag, so a stored 'o ' counts as true; any text
    // other than O counts as false.
    e.comptaBud = q->Fields(3).AsString() == QLatin1String("O");
    e.comptaGene = q->Fields(4).AsString() == QLatin1String("O");
    e.regies = q->Fields(5).AsInteger() != 0;
    return e;
}

// Reads the record and makes it the loaded one. This, or a creation, must come before
// ModifierEtablissement, CreerRegie, SupprimerRegie or RenommerRegie, because ecrireFiche compares
// against what is recorded here.
TEtablissement TdmEtablissements::ChargerEtablissement(const QString& code) {
    const TEtablissement e = LireEtablissement(code);
    memoriser(code);
    return e;
}

// Takes the fingerprint of an establishment and its cash offices and marks the code as loaded. The
// cash offices are part of it, so one added, renamed or removed by somebody else also blocks the
// next write. ORDER BY keeps the rows in a fixed sequence, so unchanged data reads the same each
// time.
void TdmEtablissements::memoriser(const QString& code) {
    const db::NamedValues v{{QStringLiteral("code"), code}};
    // The columns this dialog shows and writes: the rest of the row is Ledrin's parameters and the
    // programs' counters, which other workstations change meanwhile and no save here writes.
    empreinte_.Charger(conn(), {{QStringLiteral("SELECT ETABLISSEMENT_ID, PATRONYME, TYPE_STRUCTURE, COMPTA_BUD, COMPTA_GENE, "
                                                "ENCAISSEMENTS, AGENCE_ID, LETTRE_ENCAISSEMENTS FROM ETABLISSEMENTS WHERE "
                                                "ETABLISSEMENT_ID = :code"),
                                 v},
                                {QStringLiteral("SELECT VAVUV_ID, REGISSEUR FROM REGIES WHERE ETABLISSEMENT_ID = :code ORDER BY "
                                                "VAVUV_ID"),
                                 v}});
    // Set only once Charger has succeeded, so a failed read does not mark the new code as loaded.
    chargee_ = code;
    valideeEmpreinte_ = empreinte_.Valeur();
}

// Leaves no establishment loaded: ecrireFiche then has no fingerprint to offer until a new load or
// creation.
void TdmEtablissements::OublierEtablissement() {
    empreinte_.Oublier();
    chargee_.clear();
    valideeEmpreinte_.clear();
}

// Wraps a write between a check for changes made elsewhere and a new reading of the fingerprint.
// Without the second reading, the dialog's own write would look like another user's change at the
// next save. If the write throws, the fingerprint stays as it was. valideeEmpreinte_ is left alone
// here, which is what lets AnnulerEdition return to the state before the edit.
template <class F>
auto TdmEtablissements::ecrireFiche(const QString& code, F&& ecrire) -> decltype(ecrire()) {
    // An establishment the dialog did not load has nothing to compare: refused as a change by another
    // user is, never written blind.
    const bool fiche = !chargee_.isEmpty() && code == chargee_;
    EmpreinteEnregistrement::VerifierModification(conn(), fiche ? &empreinte_ : nullptr);
    if constexpr (std::is_void_v<decltype(ecrire())>) {
        ecrire();
        empreinte_.Adopter(empreinte_.Relire(conn()));
    } else {
        // The result is held while the fingerprint is read again; a void write has nothing to
        // hold, hence the separate branch.
        auto r = ecrire();
        empreinte_.Adopter(empreinte_.Relire(conn()));
        return r;
    }
}

// Returns a copied list, so the caller can delete cash offices while walking through it, as
// SupprimerEtablissement does with their authorisations.
std::vector<TRegie> TdmEtablissements::Regies(const QString& code) {
    std::vector<TRegie> r;
    auto q = db::OpenStatement(conn(), QStringLiteral("SELECT VAVUV_ID, REGISSEUR FROM REGIES WHERE ETABLISSEMENT_ID = :code "
                                                      "ORDER BY VAVUV_ID"),
                               {{QStringLiteral("code"), code}});
    for (q->First(); !q->Eof(); q->Next()) r.push_back({q->Fields(0).AsInteger(), rtrim(q->Fields(1).AsString())});
    return r;
}

// ---- reads ----

bool TdmEtablissements::exists(const QString& sql, const QString& code) {
    return db::Exists(conn(), sql, {{QStringLiteral("code"), code}});
}

bool TdmEtablissements::ExisteConstantes() { return admin_->ExisteConstantes(); }

QString TdmEtablissements::AgenceComptable() {
    QString id;
    // A true result from LireAgenceComptable means there is no agency to use, so the text is
    // empty; the identifier is taken only on false.
    if (admin_->LireAgenceComptable(id)) return {};
    return id;
}

bool TdmEtablissements::PasDeRegisseur(const QString& code) {
    return !exists(QStringLiteral("SELECT 1 FROM REGIES WHERE ETABLISSEMENT_ID = :code LIMIT 1"), code);
}

// Tells whether another cash office of the establishment has this name. In creation the identifier
// is ignored; in modification the office's own row is left out, so saving an unchanged name is not
// a duplicate. The name is trimmed just as AjoutRegisseur and ModifRegisseur trim it before
// writing.
bool TdmEtablissements::RegMemeNom(bool creation, const QString& code, const QString& nom, int vavuvId) {
    return db::Exists(conn(),
                      QStringLiteral("SELECT 1 FROM REGIES WHERE ETABLISSEMENT_ID = :code AND REGISSEUR = :nom "
                                     "AND (:creation = 1 OR VAVUV_ID <> :id) LIMIT 1"),
                      {{QStringLiteral("code"), code},
                       {QStringLiteral("nom"), nom.trimmed()},
                       {QStringLiteral("creation"), creation ? 1 : 0},
                       {QStringLiteral("id"), vavuvId}});
}

// True only for an existing cash office with no DATE_HABILITATION. An unknown identifier gives
// false, so SupprimerRegie refuses it like an office that has worked.
bool TdmEtablissements::VavuvSansHabilitation(int vavuvId) {
    return db::Exists(conn(), QStringLiteral("SELECT 1 FROM REGIES WHERE VAVUV_ID = :id AND DATE_HABILITATION IS NULL"),
                      {{QStringLiteral("id"), vavuvId}});
}

bool TdmEtablissements::ExisteTransfertCG(const QString& code, const QString& origine) {
    return db::Exists(conn(),
                      QStringLiteral("SELECT 1 FROM TRANSFERTS_CG WHERE ETABLISSEMENT_ID = :code AND ORIGINE = :origine LIMIT 1"),
                      {{QStringLiteral("code"), code}, {QStringLiteral("origine"), origine}});
}

bool TdmEtablissements::ATravailleEnBudgetaire(const QString& code) {
    return exists(QStringLiteral("SELECT 1 FROM OPERATIONS WHERE ETABLISSEMENT_ID = :code LIMIT 1"), code);
}

// Work in either table counts. The second one holds the establishment code in ETSNUM, so both
// halves use the same parameter.
bool TdmEtablissements::ATravailleEnGenerale(const QString& code) {
    return exists(QStringLiteral("SELECT 1 FROM ECRITURES WHERE ETABLISSEMENT_ID = :code UNION ALL "
                                 "SELECT 1 FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = :code LIMIT 1"),
                  code);
}

bool TdmEtablissements::AVavuvAyantTravaille(const QString& code) {
    return exists(QStringLiteral("SELECT 1 FROM REGIES WHERE ETABLISSEMENT_ID = :code AND DATE_HABILITATION IS NOT NULL LIMIT 1"),
                  code);
}

// ---- establishments ----

void TdmEtablissements::AjoutNumEtab(const QString& code) {
    // First step of a creation: inserts a bare row that takes the code, which AjouterEtablissement
    // then fills in. A code already taken surfaces as a duplicate key and becomes a message for
    // the user, without a log entry.
    try {
        db::Run(conn(), QStringLiteral("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID) VALUES (:code, GEN_ID(), NULL)"),
                {{QStringLiteral("code"), code}});
        // The dialog's own row, unseen by others until its transaction ends: its cash offices are
        // written against it.
        memoriser(code);
    } catch (const db::DbDuplicateKey&) {
        throw EDBRemonter(QStringLiteral("Cet établissement existe déjà."));
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la création d'un établissement "), e, QStringLiteral("AjoutNumEtab"));
        throw;
    }
}

// Chooses the collection letter: the establishment's own in modification, otherwise the one after
// the highest in use. With A, B and D assigned the result is E, as gaps are not filled. The result
// is empty while no establishment holds the letter A.
QString TdmEtablissements::lettreSuivante(const QString& code, bool creation) {
    // The establishment's own letter is kept in modification.
    if (!creation) {
        QString propre;
        try {
            propre = rtrim(db::ScalarString(
                conn(), QStringLiteral("SELECT COALESCE(LETTRE_ENCAISSEMENTS, '') FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :code"),
                {{QStringLiteral("code"), code}}));
        } catch (const db::DbError& e) {
            dm_.Log('W', kPrefixe + QStringLiteral("erreur lors de la selection de l'etablissement "),
                    e.text() + QStringLiteral(" TdmEtablissements.ModifierEtablissement"));
            throw;
        }
        // An establishment without a letter, for instance one just switched to general accounting,
        // goes on to receive a new one below.
        if (!propre.isEmpty()) return propre;
    }
    QString haute;
    try {
        if (!db::Exists(conn(), QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE LETTRE_ENCAISSEMENTS = 'A' LIMIT 1")))
            return {};
        haute = rtrim(db::ScalarString(
            conn(), QStringLiteral("SELECT MAX(TRIM(LETTRE_ENCAISSEMENTS)) FROM ETABLISSEMENTS WHERE TRIM(LETTRE_ENCAISSEMENTS) <> ''")));
    } catch (const db::DbError& e) {
        dm_.Log('W', kPrefixe + QStringLiteral("erreur lors de la selection de la lettre_encaissements"),
                e.text() + (creation ? QStringLiteral(" TdmEtablissements.AjouterEtablissement")
                                     : QStringLiteral(" TdmEtablissements.ModifierEtablissement")));
        throw;
    }
    const QChar derniere = haute.isEmpty() ? QLatin1Char('A') : haute.at(0);
    // There is no letter after Z, so the save is refused even if lower letters have become free.
    if (derniere >= QLatin1Char('Z'))
        throw EDBRemonter(QStringLiteral("Toutes les lettres d'encaissement, de \"A\" à \"Z\", sont déjà attribuées : "
                                         "aucune lettre ne peut être donnée à cet établissement."));
    return QString(QChar(derniere.unicode() + 1));
}

// Second step of a creation: an UPDATE of the row AjoutNumEtab inserted, so that call must come
// first. The agency and letter are looked up only when general accounting is kept.
QString TdmEtablissements::AjouterEtablissement(const QString& code, const QString& nom, bool bud, bool gen) {
    const QString agence = gen ? AgenceComptable() : QString();
    const QString lettre = gen ? lettreSuivante(code, true) : QString();
    const bool epcpN = admin_->IsCodeMetropoleE();
    std::int64_t n = 0;
    try {
        // :gen is bound once and fills both COMPTA_GENE and ENCAISSEMENTS, so the two flags stay
        // equal. EPCP is written here and not in modification.
        n = db::Run(conn(),
                    QStringLiteral("UPDATE ETABLISSEMENTS SET PATRONYME = :nom, COMPTA_BUD = :bud, COMPTA_GENE = :gen, "
                                   "ENCAISSEMENTS = :gen, EPCP = :epcp, AGENCE_ID = :agence, LETTRE_ENCAISSEMENTS = :lettre "
                                   "WHERE ETABLISSEMENT_ID = :code"),
                    {{QStringLiteral("nom"), nom.trimmed()},
                     {QStringLiteral("bud"), oN(bud)},
                     {QStringLiteral("gen"), oN(gen)},
                     {QStringLiteral("epcp"), epcpN ? QStringLiteral("N") : QStringLiteral("O")},
                     {QStringLiteral("agence"), agence.isEmpty() ? db::Value() : db::Value(agence)},
                     {QStringLiteral("lettre"), lettre},
                     {QStringLiteral("code"), code}});
    } catch (const db::DbDuplicateKey&) {
        throw EDBRemonter(QStringLiteral("Cet établissement existe déjà."));
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la création d'un établissement "), e, QStringLiteral("AjouterEtablissement"));
        throw;
    }
    // The row of this dialog is gone (its transaction was undone): nothing is written in its place.
    if (n == 0) throw EDBRemonter(QStringLiteral("Vous manipulez des informations qui ont été supprimées, données non mises à jour !"));
    // The DIVERS CREANCIERS payee goes with general accounting; modifierEtablissement keeps the
    // same pairing.
    if (gen) CreerDiversCreancier(code);
    // Created by the dialog's own transaction: its cash offices are written against what it holds now.
    memoriser(code);
    return code;
}

// Checked entry point for a change; the lower-case method does the work. The flags come as gen
// then bud, the reverse of AjouterEtablissement, and the compiler cannot detect two swapped bools.
void TdmEtablissements::ModifierEtablissement(const QString& code, const QString& nom, bool genChange, bool gen, bool bud) {
    ecrireFiche(code, [&] { modifierEtablissement(code, nom, genChange, gen, bud); });
}

void TdmEtablissements::modifierEtablissement(const QString& code, const QString& nom, bool genChange, bool gen, bool bud) {
    const QString agence = gen ? AgenceComptable() : QString();
    // Without general accounting the letter and agency are cleared. Switching it on again later
    // therefore goes through lettreSuivante for a new letter, not the former one.
    const QString lettre = gen ? lettreSuivante(code, false) : QString();
    std::int64_t n = 0;
    try {
        n = db::Run(conn(),
                    QStringLiteral("UPDATE ETABLISSEMENTS SET PATRONYME = :nom, COMPTA_BUD = :bud, COMPTA_GENE = :gen, "
                                   "ENCAISSEMENTS = :gen, AGENCE_ID = :agence, LETTRE_ENCAISSEMENTS = :lettre "
                                   "WHERE ETABLISSEMENT_ID = :code"),
                    {{QStringLiteral("nom"), nom.trimmed()},
                     {QStringLiteral("bud"), oN(bud)},
                     {QStringLiteral("gen"), oN(gen)},
                     {QStringLiteral("agence"), agence.isEmpty() ? db::Value() : db::Value(agence)},
                     {QStringLiteral("lettre"), lettre},
                     {QStringLiteral("code"), code}});
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la modification d'un établissement "), e, QStringLiteral("ModifierEtablissement"));
        throw;
    }
    if (n == 0) throw EDBRemonter(QStringLiteral("Vous manipulez des informations qui ont été supprimées, données non mises à jour !"));
    // Changing the general accounting setting discards the establishment's accounts, and
    // EffacerComptesCG throws if one has been used. The UPDATE has already run by then, so the
    // caller must roll back its transaction.
    if (genChange) EffacerComptesCG(code);
    if (gen)
        CreerDiversCreancier(code);
    else
        SupprimerDiversCreancier(code);
}

// Deletes an establishment with its dependent rows. The first four checks return a message before
// anything is written; an empty result means deleted. Later refusals arrive as EDBRemonter, so a
// caller must handle both forms and roll back on an exception.
QString TdmEtablissements::SupprimerEtablissement(const QString& code) {
    if (ATravailleEnBudgetaire(code))
        return QStringLiteral("Suppression impossible, l'établissement a travaillé en comptabilité budgetaire");
    if (ATravailleEnGenerale(code))
        return QStringLiteral("Suppression impossible, l'établissement a travaillé en comptabilité générale");
    if (AVavuvAyantTravaille(code)) return QStringLiteral("Suppression impossible, l'établissement a une régie qui a travaillé");
    // AgenceComptable returns an empty text when there is no agency, which an empty code would
    // match without the first test.
    if (!code.isEmpty() && AgenceComptable() == code) return QStringLiteral("Suppression impossible, l'établissement est agence");
    EffacerComptesCG(code);
    SupprimerDiversCreancier(code);
    const db::NamedValues v{{QStringLiteral("code"), code}};
    try {
        db::Run(conn(), QStringLiteral("DELETE FROM FOURNISSEUR_TRAVAILLE_AVEC WHERE ETABLISSEMENT_ID = :code AND NUMERO = '00000A'"), v);
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la suppression d'un fournisseur travaille avec "), e, QStringLiteral("SupprimerEtablissement"));
        throw;
    }
    try {
        // Dependents go before their owners: authorisations first, then accounts, which are found
        // through REGIES, and the REGIES rows last. Deleting REGIES earlier would leave the
        // subquery nothing to find.
        for (const TRegie& r : Regies(code)) EffacerAutorisationVavuv(r.id);
        db::Run(conn(), QStringLiteral("DELETE FROM REGIES_COMPTES WHERE VAVUV_ID IN (SELECT VAVUV_ID FROM REGIES WHERE ETABLISSEMENT_ID = :code)"), v);
        db::Run(conn(), QStringLiteral("DELETE FROM REGIES WHERE ETABLISSEMENT_ID = :code"), v);
    } catch (const EDBRemonter&) {
        // Already worded for the user by EffacerAutorisationVavuv, so it passes without a log
        // entry.
        throw;
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la suppression des régies "), e, QStringLiteral("SupprimerEtablissement"));
        throw;
    }
    try {
        db::Run(conn(), QStringLiteral("DELETE FROM ACCEDE WHERE ETABLISSEMENT_ID = :code"), v);
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la suppression des profils "), e, QStringLiteral("SupprimerEtablissement"));
        throw;
    }
    try {
        db::Run(conn(), QStringLiteral("DELETE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :code"), v);
    } catch (const db::DbForeignKey&) {
        // Last barrier: a table not examined above still refers to the establishment through a
        // foreign key.
        throw EDBRemonter(QStringLiteral("Suppression impossible, l'établissement est utilisé"));
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la suppression d'un établissement "), e, QStringLiteral("SupprimerEtablissement"));
        throw;
    }
    return {};
}

void TdmEtablissements::EffacerComptesCG(const QString& code) {
    // An account an entry line uses has worked, whether or not the base holds a key for it.
    if (exists(QStringLiteral("SELECT 1 FROM LIGNES_ECRITURES L JOIN COMPTES_CG C ON C.COMPTE_CG_ID = L.COMPTE_CG_ID "
                              "WHERE C.ETABLISSEMENT_ID = :code LIMIT 1"),
               code))
        throw EDBRemonter(QStringLiteral("L'établissement a déjà travaillé en Comptabilité Générale."));
    try {
        db::Run(conn(), QStringLiteral("DELETE FROM COMPTES_CG WHERE ETABLISSEMENT_ID = :code"), {{QStringLiteral("code"), code}});
    } catch (const db::DbForeignKey&) {
        // The same message as the check above, for a use that only the foreign key reveals.
        throw EDBRemonter(QStringLiteral("L'établissement a déjà travaillé en Comptabilité Générale."));
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la suppression des comptes Ledrin d'un établissement "), e, QStringLiteral("EffacerComptesCG"));
        throw;
    }
}

// Makes sure the establishment has its payee numbered 00000A; calling it again changes nothing.
// The duplicate-key handler covers a row that appears between this check and the insert.
void TdmEtablissements::CreerDiversCreancier(const QString& code) {
    if (exists(QStringLiteral("SELECT 1 FROM BENEFICIAIRES_PAIEMENTS WHERE ETABLISSEMENT_ID = :code AND NUMERO = '00000A'"), code))
        return;
    try {
        db::Run(conn(),
                // Payment mode 8 ("pour ordre") when the base's reference data holds it.
                QStringLiteral("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, MODE_PAIEMENT_ID, "
                               "RAISON_SOCIALE, ORIGINE, NUMERO, SEPA) VALUES (:id, :code, (SELECT MODE_PAIEMENT_ID FROM "
                               "MODES_PAIEMENTS WHERE MODE_PAIEMENT_ID = 8), 'DIVERS CREANCIERS', 'O', '00000A', 'O')"),
                {{QStringLiteral("id"), static_cast<qint64>(dm_.GetNewId())}, {QStringLiteral("code"), code}});
    } catch (const db::DbDuplicateKey&) {
        // It exists already.
    } catch (const db::DbForeignKey&) {
        throw EDBRemonter(QStringLiteral("Suppression d'un établissement utilisé impossible"));
    } catch (const std::exception& e) {
        dm_.Log('I', kPrefixe + QStringLiteral("Erreur à la création du bénéficiaire Divers Créanciers de ") + code,
                QString::fromUtf8(e.what()));
        throw;
    }
}

// Logs a failure and returns normally, unlike the other deletions here, so callers cannot tell
// whether the payee is gone.
void TdmEtablissements::SupprimerDiversCreancier(const QString& code) {
    try {
        db::Run(conn(), QStringLiteral("DELETE FROM BENEFICIAIRES_PAIEMENTS WHERE ETABLISSEMENT_ID = :code AND NUMERO = '00000A'"),
                {{QStringLiteral("code"), code}});
    } catch (const std::exception& e) {
        // A payee that cannot go (still referred to) does not stop the change of the establishment.
        dm_.Log('I', kPrefixe + QStringLiteral("Erreur à la suppression du bénéficiaire Divers Créanciers de ") + code,
                QString::fromUtf8(e.what()));
    }
}

// ---- cash offices ----

int TdmEtablissements::AjoutRegisseur(const QString& code, const QString& nom) {
    try {
        // The identifier is obtained before the insert because CreerRegie needs it to attach the
        // accounts and returns it to its caller.
        const int id = static_cast<int>(dm_.GetNewId());
        db::Run(conn(), QStringLiteral("INSERT INTO REGIES (VAVUV_ID, ETABLISSEMENT_ID, REGISSEUR, CLOTUREE) VALUES (:id, :code, :nom, 'N')"),
                {{QStringLiteral("id"), id}, {QStringLiteral("code"), code}, {QStringLiteral("nom"), nom.trimmed()}});
        return id;
    } catch (const db::DbDuplicateKey&) {
        throw EDBRemonter(QStringLiteral("Ce régisseur existe déjà."));
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la création d'un régisseur "), e, QStringLiteral("AjoutRegisseur"));
        throw;
    }
}

// Gives a cash office one account for each number in NOMENCLATURE_REGIES; an empty table creates
// none. The REGIES row must exist first. Errors pass through without being logged here.
void TdmEtablissements::CreerComptesVavuv(int vavuvId) {
    auto q = db::OpenStatement(conn(), QStringLiteral("SELECT NUMERO FROM NOMENCLATURE_REGIES ORDER BY NUMERO"));
    // Numbers are converted to integers, so a stored "042" is written as 42, and toInt gives 0 for
    // text that is not a number.
    for (q->First(); !q->Eof(); q->Next())
        db::Run(conn(), QStringLiteral("INSERT INTO REGIES_COMPTES (VAVUV_COMPTE_ID, VAVUV_ID, NUMERO) VALUES (GEN_ID(), :id, :numero)"),
                {{QStringLiteral("id"), vavuvId}, {QStringLiteral("numero"), q->Fields(0).AsString().trimmed().toInt()}});
}

// The number of rows updated is not examined; the comparison made through RenommerRegie is what
// reveals that another user deleted the cash office.
void TdmEtablissements::ModifRegisseur(int vavuvId, const QString& nom) {
    try {
        db::Run(conn(), QStringLiteral("UPDATE REGIES SET REGISSEUR = :nom WHERE VAVUV_ID = :id"),
                {{QStringLiteral("nom"), nom.trimmed()}, {QStringLiteral("id"), vavuvId}});
    } catch (const db::DbDuplicateKey&) {
        throw EDBRemonter(QStringLiteral("Ce régisseur existe déjà."));
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la modification d'un régisseur "), e, QStringLiteral("ModifRegisseur"));
        throw;
    }
}

// Removes only the REGIES row. SupprimerRegie first clears the authorisations and accounts that
// carry its identifier.
void TdmEtablissements::SupprimerRegisseur(int vavuvId) {
    try {
        db::Run(conn(), QStringLiteral("DELETE FROM REGIES WHERE VAVUV_ID = :id"), {{QStringLiteral("id"), vavuvId}});
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la suppression d'un régisseur "), e, QStringLiteral("SupprimerRegisseur"));
        throw;
    }
}

// A foreign key violation here means an account of the cash office is in use, and is reported to
// the user as work already done.
void TdmEtablissements::EffacerVavuvComptes(int vavuvId) {
    try {
        db::Run(conn(), QStringLiteral("DELETE FROM REGIES_COMPTES WHERE VAVUV_ID = :id"), {{QStringLiteral("id"), vavuvId}});
    } catch (const db::DbForeignKey&) {
        throw EDBRemonter(QStringLiteral("La régie a déjà travaillé en Comptabilité Générale."));
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la suppression des comptes d'une régie "), e, QStringLiteral("EffacerVavuvComptes"));
        throw;
    }
}

void TdmEtablissements::EffacerAutorisationVavuv(int vavuvId) {
    // The sets this cash office leaves empty stay on their accesses: an authorisation that named only
    // this cash office now reaches none, never every cash office of the establishment.
    try {
        db::Run(conn(), QStringLiteral("DELETE FROM PROFILS_POUR_REGIES WHERE VAVUV_ID = :id"), {{QStringLiteral("id"), vavuvId}});
    } catch (const db::DbForeignKey&) {
        throw EDBRemonter(QStringLiteral("La régie a déjà travaillé en Comptabilité Générale."));
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la suppression des autorisations d'une régie "), e, QStringLiteral("EffacerAutorisationVavuv"));
        throw;
    }
}

// Creates a cash office with its accounts under one comparison. The code must be that of the
// loaded establishment, and the new identifier comes back through ecrireFiche.
int TdmEtablissements::CreerRegie(const QString& code, const QString& nom) {
    return ecrireFiche(code, [&] {
        const int id = AjoutRegisseur(code, nom);
        CreerComptesVavuv(id);
        return id;
    });
}

// Takes no code: the cash office is expected to belong to the loaded establishment, whose
// fingerprint is compared first. The check for past work runs before the deletions, so a refusal
// leaves the rows untouched.
void TdmEtablissements::SupprimerRegie(int vavuvId) {
    ecrireFiche(chargee_, [&] {
        if (!VavuvSansHabilitation(vavuvId))
            throw EDBRemonter(QStringLiteral("Cette régie a déjà travaillé, la suppression est impossible."));
        EffacerAutorisationVavuv(vavuvId);
        EffacerVavuvComptes(vavuvId);
        SupprimerRegisseur(vavuvId);
    });
}

void TdmEtablissements::RenommerRegie(int vavuvId, const QString& nom) {
    // The name is part of the fingerprint, so the new reading after this write is what allows a
    // second rename without reloading.
    ecrireFiche(chargee_, [&] { ModifRegisseur(vavuvId, nom); });
}

}  // namespace qor::torvane::establishments
