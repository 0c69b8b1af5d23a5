/*
 * Handles the general journals of one establishment: it lists them with their entries and with the
 * entries still waiting, creates a new journal, and prints or reprints one. An entry waits while
 * it has a number but no journal; creating a journal writes the journal's id into the waiting
 * entries. The four list queries are prepared once by the constructor and reopened with new
 * parameters by the Voir methods. An edition stores the journal, stamps the entries and shows the
 * print within one transaction, which is committed only if the print was completed.
 */
#include "ledrin/ledger/general_journal.h"

#include <QObject>

#include "framework/globals.h"
#include "framework/main_queries.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "platform/db/statement.h"
#include "platform/db/db_error.h"
#include "platform/text/formats.h"

namespace qor::ledrin::ledger {

namespace {

// Any kind other than 'G' means the inactive values.
QString genre(QChar valeurs) {
    return valeurs == QLatin1Char('G') ? QStringLiteral("G") : QStringLiteral("I");
}

// Shared by the waiting list and the journal's lines, which each add their own WHERE. The LEFT
// JOIN keeps a line that has no account, and the column aliases are the names afficherLignes
// relies on.
const QString kColonnesLignes = QStringLiteral(
    "SELECT E.NUMERO_ECRITURE AS numero_ecriture, L.NUMERO_LIGNE AS numero_ligne, E.DATE_VALIDATION AS "
    "date_J, "
    "C.NUMERO AS numero_compte, C.LIBELLE AS libelle, L.REFERENCE AS reference, L.DEBIT AS debit, "
    "L.CREDIT AS credit "
    "FROM ECRITURES E JOIN LIGNES_ECRITURES L ON L.ECRITURE_ID = E.ECRITURE_ID "
    "LEFT JOIN COMPTES_CG C ON C.COMPTE_CG_ID = L.COMPTE_CG_ID ");
// Drafts, whose number is null or 0, fail the "> 0" test. GenererJournal repeats these conditions
// in its UPDATE: the two must stay alike, or the entries stamped would differ from those listed
// and totalled.
const QString kEnAttente = QStringLiteral(
    "WHERE E.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND E.VALEURS = :VALEURS AND E.NUMERO_ECRITURE > 0 "
    "AND E.JOURNAL_GENERAL_ID IS NULL ");
// Entry number first, so that the lines of one entry stay together.
const QString kOrdre = QStringLiteral("ORDER BY E.NUMERO_ECRITURE, L.NUMERO_LIGNE");

// Sets how the date and the amounts are shown. It is needed once for each query that uses the
// shared columns.
void afficherLignes(db::Query& q) {
    q.SetDisplayHandler(QStringLiteral("date_J"), &MainQueries::ChampDateGetText);
    q.SetDisplayHandler(QStringLiteral("debit"), &MainQueries::ChampMontantGetText);
    q.SetDisplayHandler(QStringLiteral("credit"), &MainQueries::ChampMontantGetText);
}

void avertir(const QString& texte) {
    MessageDlgQOR(texte, mtWarning, mbOKOnly, 0);
}

}  // namespace

// Keeps a reference to the data module, which must outlive this object.
TdmJournal::TdmJournal(TdmMain& dm, const SessionContext& etablissement) : dm_(dm), session_(etablissement) {
    // The join gives one row per entry and the GROUP BY folds them back into one per journal. A
    // journal without any entry of the asked kind does not appear.
    qrJournaux_ = std::make_unique<db::Query>(
        &connexion(),
        QStringLiteral("SELECT J.NUMERO_JOURNAL, J.DATE_EDITION, J.TOTAL FROM JOURNAUX_GENERAUX J "
                       "JOIN ECRITURES E ON E.JOURNAL_GENERAL_ID = J.JOURNAL_GENERAL_ID "
                       "WHERE J.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND E.VALEURS = :VALEURS "
                       "GROUP BY J.NUMERO_JOURNAL, J.DATE_EDITION, J.TOTAL ORDER BY J.NUMERO_JOURNAL DESC"));
    qrJournaux_->SetDisplayHandler(QStringLiteral("DATE_EDITION"), &MainQueries::ChampDateGetText);
    qrJournaux_->SetDisplayHandler(QStringLiteral("TOTAL"), &MainQueries::ChampMontantGetText);
    qrEcrituresEnAttente_ = std::make_unique<db::Query>(&connexion(), kColonnesLignes + kEnAttente + kOrdre);
    afficherLignes(*qrEcrituresEnAttente_);
    // Uses the same condition as the waiting list, so the total covers the same entries.
    qrTotalEnAttente_ = std::make_unique<db::Query>(
        &connexion(), QStringLiteral("SELECT SUM(L.DEBIT) FROM ECRITURES E JOIN LIGNES_ECRITURES L "
                                     "ON L.ECRITURE_ID = E.ECRITURE_ID ") +
                          kEnAttente);
    qrEcrituresJournal_ = std::make_unique<db::Query>(
        &connexion(), kColonnesLignes +
                          QStringLiteral("WHERE E.JOURNAL_GENERAL_ID = :JOURNAL_GENERAL_ID AND "
                                         "E.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND E.VALEURS = :VALEURS ") +
                          kOrdre);
    afficherLignes(*qrEcrituresJournal_);
    // Written once; later openings only change the parameters.
    for (db::Query* q :
         {qrJournaux_.get(), qrEcrituresEnAttente_.get(), qrTotalEnAttente_.get(), qrEcrituresJournal_.get()})
        q->Prepare();
}

TdmJournal::~TdmJournal() = default;

// Builds the tree from scratch at each call. A database error is logged, not thrown, and the tree
// is returned with its root and whatever was added before the error.
TArbreJournaux TdmJournal::ConstruireArbreJournaux(QChar valeurs) {
    TArbreJournaux arbre;
    arbre.racine = valeurs == QLatin1Char('G') ? QStringLiteral("Journaux des valeurs générales")
                                               : QStringLiteral("Journaux des valeurs inactives");
    try {
        // Same join and grouping as the journal list, but with the id that each node carries and
        // in ascending order, which the insertion below reverses.
        auto q =
            db::NewStatement(connexion(),
                    QStringLiteral("SELECT J.JOURNAL_GENERAL_ID, J.NUMERO_JOURNAL, J.DATE_EDITION, J.TOTAL "
                                   "FROM JOURNAUX_GENERAUX J JOIN ECRITURES E "
                                   "ON E.JOURNAL_GENERAL_ID = J.JOURNAL_GENERAL_ID "
                                   "WHERE J.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND E.VALEURS = :VALEURS "
                                   "GROUP BY J.JOURNAL_GENERAL_ID, J.NUMERO_JOURNAL, J.DATE_EDITION, J.TOTAL "
                                   "ORDER BY J.NUMERO_JOURNAL"),
                    {{"ETABLISSEMENT_ID", session_.etablissementId}, {"VALEURS", genre(valeurs)}});
        q->Open();
        // Each journal goes in as the first child: the highest number ends up on top.
        for (q->First(); !q->Eof(); q->Next()) {
            arbre.enfants.insert(
                arbre.enfants.begin(),
                TEntreeArbreJournal{q->Fields(1).AsString() + QStringLiteral(" du ") +
                                        formatDate(q->Fields(2).AsDate(), FormatDateCourt.isEmpty()
                                                                              ? QStringLiteral("dd/mm/yyyy")
                                                                              : FormatDateCourt),
                                    TNoeudJournal{q->Fields(0).AsLargeInt(), q->Fields(3).AsCurrency()}});
        }
        // Inserted last and at the front, so it stands above the journals: for journals 1, 2 and 3
        // the order is waiting, 3, 2, 1. The id -1 tells this node from a stored journal.
        arbre.enfants.insert(
            arbre.enfants.begin(),
            TEntreeArbreJournal{QStringLiteral("En attente d'édition"), TNoeudJournal{-1, Currency()}});
    } catch (const std::exception&) {
        journaliser('I', QStringLiteral("PILVO : Erreur lors de la création de l'arbre des journaux"),
                    QStringLiteral("TdmJournal.ConstruireArbreJournaux"));
    }
    return arbre;
}

// Reopens the list for one kind of values. On failure the query is left closed and the error
// logged, so the caller gets no exception.
void TdmJournal::VoirListeJournaux(QChar valeurs) {
    qrJournaux_->Close();
    try {
        db::Bind(*qrJournaux_, {{"ETABLISSEMENT_ID", session_.etablissementId}, {"VALEURS", genre(valeurs)}});
        qrJournaux_->Open();
    } catch (const std::exception& e) {
        qrJournaux_->Close();
        journaliser('W',
                    QStringLiteral("LEDR : Erreur lors de la recherche des journaux de l'établissement ") +
                        session_.etablissementId + QLatin1Char(' ') + QString::fromUtf8(e.what()),
                    QStringLiteral("TdmJournal.VoirListeJournaux"));
    }
}

// Opens the waiting lines and their total, which TotalEnAttente then reads.
void TdmJournal::VoirListeEcrituresEnAttente(QChar valeurs) {
    const QString tag = QStringLiteral("TdmJournal.VoirListeEcrituresEnAttente");
    qrEcrituresEnAttente_->Close();
    qrTotalEnAttente_->Close();
    try {
        db::Bind(*qrEcrituresEnAttente_, {{"ETABLISSEMENT_ID", session_.etablissementId}, {"VALEURS", genre(valeurs)}});
        qrEcrituresEnAttente_->Open();
    } catch (const std::exception& e) {
        qrEcrituresEnAttente_->Close();
        journaliser(
            'W',
            QStringLiteral("LEDR : Erreur lors de la recherche des écritures en attente de journal ") +
                session_.etablissementId + QLatin1Char(' ') + QString::fromUtf8(e.what()),
            tag);
    }
    // A separate try, so a failure of the lines does not prevent the total, and the reverse.
    try {
        db::Bind(*qrTotalEnAttente_, {{"ETABLISSEMENT_ID", session_.etablissementId}, {"VALEURS", genre(valeurs)}});
        qrTotalEnAttente_->Open();
    } catch (const std::exception& e) {
        qrTotalEnAttente_->Close();
        journaliser('W',
                    QStringLiteral("LEDR : Erreur lors du total des écritures en attente de journal ") +
                        session_.etablissementId + QLatin1Char(' ') + QString::fromUtf8(e.what()),
                    tag);
    }
}

// The establishment and the kind are filtered along with the id, so the id of another
// establishment's journal gives an empty list.
void TdmJournal::VoirListeEcrituresJournal(std::int64_t journalId, QChar valeurs) {
    qrEcrituresJournal_->Close();
    try {
        db::Bind(*qrEcrituresJournal_, {{"JOURNAL_GENERAL_ID", static_cast<long long>(journalId)},
                                    {"ETABLISSEMENT_ID", session_.etablissementId},
                                    {"VALEURS", genre(valeurs)}});
        qrEcrituresJournal_->Open();
    } catch (const std::exception& e) {
        qrEcrituresJournal_->Close();
        journaliser('W',
                    QStringLiteral("LEDR : Erreur lors de la recherche des écritures d'un journal ") +
                        session_.etablissementId + QLatin1Char(' ') + QString::fromUtf8(e.what()),
                    QStringLiteral("TdmJournal.VoirListeEcrituresJournal"));
    }
}

// Reads the total as of the last VoirListeEcrituresEnAttente, without asking the server again.
// Before that call, or after it failed, the result is zero.
Currency TdmJournal::TotalEnAttente() {
    if (!qrTotalEnAttente_->Active() || qrTotalEnAttente_->IsEmpty()) return Currency();
    return ArrondirMontant(session_.nbDecimales, qrTotalEnAttente_->Fields(0).AsCurrency());
}

// Must run inside the caller's transaction. It stores the journal, stamps the waiting entries with
// its id, then corrects the total from what was really stamped. It returns the new id, or -1 when
// there is nothing to put in a journal; the second -1 comes after the insertion, so the caller
// must roll back and not commit.
std::int64_t TdmJournal::GenererJournal(QChar valeurs, Currency total) {
    const QString v = genre(valeurs);
    // Whether anything waits, asked of the server: the lines themselves are read once, for the print.
    if (!db::Exists(connexion(),
                    QStringLiteral("SELECT 1 FROM ECRITURES E JOIN LIGNES_ECRITURES L ON L.ECRITURE_ID = E.ECRITURE_ID ") +
                        kEnAttente + QStringLiteral("LIMIT 1"),
                    {{"ETABLISSEMENT_ID", session_.etablissementId}, {"VALEURS", v}}))
        return -1;

    // Taken before the insertion because the same id serves the journal row, the stamped entries
    // and the sum.
    const std::int64_t id = dm_.GetNewId();
    const auto idParam = static_cast<long long>(id);
    // The edition date is the session's working date, not the clock's. The total is the one the
    // caller passed and may be replaced below.
    db::Run(
        connexion(),
        QStringLiteral("INSERT INTO JOURNAUX_GENERAUX (JOURNAL_GENERAL_ID, ETABLISSEMENT_ID, VALEURS, "
                       "NUMERO_JOURNAL, DATE_EDITION, TOTAL) VALUES (:ID, :ETABLISSEMENT_ID, :VALEURS, "
                       ":NUMERO, :DATE_EDITION, :TOTAL)"),
        {{"ID", idParam},
         {"ETABLISSEMENT_ID", session_.etablissementId},
         {"VALEURS", v},
         {"NUMERO", NumeroJournalSuivant(valeurs)},
         {"DATE_EDITION", session_.dateTravail},
         {"TOTAL", total}});
    // The number of rows changed tells whether anything was still waiting at this moment, whatever
    // the earlier check saw.
    const std::int64_t estampillees = db::Run(
        connexion(),
        QStringLiteral(
            "UPDATE ECRITURES SET JOURNAL_GENERAL_ID = :ID WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID "
            "AND VALEURS = :VALEURS AND JOURNAL_GENERAL_ID IS NULL AND NUMERO_ECRITURE > 0"),
        {{"ID", idParam}, {"ETABLISSEMENT_ID", session_.etablissementId}, {"VALEURS", v}});
    // Another user may have taken the entries since they were read: a journal of nothing is not stored
    // (the caller rolls back).
    if (estampillees == 0) return -1;

    // Summed over the entries that now carry this id: if the screen showed 100 and an entry of 25
    // was numbered since, the stored total becomes 125.
    auto somme = db::NewStatement(connexion(),
                         QStringLiteral("SELECT SUM(L.DEBIT) FROM LIGNES_ECRITURES L JOIN ECRITURES E "
                                        "ON E.ECRITURE_ID = L.ECRITURE_ID WHERE E.JOURNAL_GENERAL_ID = :ID"),
                         {{"ID", idParam}});
    somme->Open();
    const Currency reel = somme->IsEmpty() ? Currency() : somme->Fields(0).AsCurrency();
    // Compared without rounding, and written only when it differs.
    if (reel != total) {
        db::Run(
            connexion(),
            QStringLiteral("UPDATE JOURNAUX_GENERAUX SET TOTAL = :TOTAL WHERE JOURNAL_GENERAL_ID = :ID"),
            {{"TOTAL", reel}, {"ID", idParam}});
    }
    return id;
}

// Numbers run separately for each establishment and kind: after journal 7 comes 8. Two editions at
// the same time can compute the same number; EditerJournal handles the duplicate key that the
// later one then meets.
int TdmJournal::NumeroJournalSuivant(QChar valeurs) {
    return static_cast<int>(db::ScalarInteger(
               connexion(),
               QStringLiteral("SELECT MAX(NUMERO_JOURNAL) FROM JOURNAUX_GENERAUX "
                              "WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND VALEURS = :VALEURS"),
               {{"ETABLISSEMENT_ID", session_.etablissementId}, {"VALEURS", genre(valeurs)}})) +
           1;
}

// The id alone identifies the journal, so neither establishment nor kind is needed.
int TdmJournal::NumeroJournal(std::int64_t journalId) {
    return static_cast<int>(db::ScalarInteger(
        connexion(),
        QStringLiteral("SELECT NUMERO_JOURNAL FROM JOURNAUX_GENERAUX WHERE JOURNAL_GENERAL_ID = :ID"),
        {{"ID", static_cast<long long>(journalId)}}));
}

// The amount carried forward: the stored totals of the journals with a smaller id. With journals
// of 100, 50 and 25 in id order, the third carries 150. This relies on ids growing in the order
// the journals are created.
Currency TdmJournal::TotalReport(std::int64_t journalId, QChar valeurs) {
    auto q = db::NewStatement(
        connexion(),
        QStringLiteral("SELECT SUM(TOTAL) FROM JOURNAUX_GENERAUX WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID "
                       "AND VALEURS = :VALEURS AND JOURNAL_GENERAL_ID < :ID"),
        {{"ETABLISSEMENT_ID", session_.etablissementId},
         {"VALEURS", genre(valeurs)},
         {"ID", static_cast<long long>(journalId)}});
    q->Open();
    return ArrondirMontant(session_.nbDecimales, q->IsEmpty() ? Currency() : q->Fields(0).AsCurrency());
}

// The same sum without the limit on the id, so it includes the latest journal: 175 for totals of
// 100, 50 and 25.
Currency TdmJournal::TotalJournaux(QChar valeurs) {
    auto q = db::NewStatement(
        connexion(),
        QStringLiteral("SELECT SUM(TOTAL) FROM JOURNAUX_GENERAUX WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID "
                       "AND VALEURS = :VALEURS"),
        {{"ETABLISSEMENT_ID", session_.etablissementId}, {"VALEURS", genre(valeurs)}});
    q->Open();
    return ArrondirMontant(session_.nbDecimales, q->IsEmpty() ? Currency() : q->Fields(0).AsCurrency());
}

// Shared by the edition and the reprint. It reads through the module's connection, so during an
// edition it sees the journal and the stamped entries before they are committed. Errors are not
// caught here.
void TdmJournal::imprimer(std::int64_t journalId, QChar valeurs, const TEntetePage& entete,
                          const TApercu& apercu, bool* imprime) {
    qrEcrituresJournal_->Close();
    db::Bind(*qrEcrituresJournal_, {{"JOURNAL_GENERAL_ID", static_cast<long long>(journalId)},
                                {"ETABLISSEMENT_ID", session_.etablissementId},
                                {"VALEURS", genre(valeurs)}});
    // Opened before the report is built, and left open because the report reads its lines from
    // this query while it renders.
    qrEcrituresJournal_->Open();
    // Read from the stored row, so the print shows the total as corrected by GenererJournal, not
    // the one on the screen.
    auto total = db::NewStatement(connexion(),
                         QStringLiteral("SELECT TOTAL FROM JOURNAUX_GENERAUX WHERE JOURNAL_GENERAL_ID = :ID"),
                         {{"ID", static_cast<long long>(journalId)}});
    total->Open();
    auto etat = CreerEtatJournal(
        *qrEcrituresJournal_, valeurs, NumeroJournal(journalId), TotalReport(journalId, valeurs),
        ArrondirMontant(session_.nbDecimales, total->IsEmpty() ? Currency() : total->Fields(0).AsCurrency()), entete);
    // A reprint passes null, as it has nothing to decide afterwards. For an edition, the signal
    // sets the caller's variable, which outlives the report destroyed at the end of this method.
    if (imprime) {
        QObject::connect(etat.get(), &report::Report::printingCompleted, [imprime] { *imprime = true; });
    }
    // The callback has to finish with the report before it returns: the report is destroyed just
    // after, and a print completed later would not be counted.
    apercu(*etat);
}

// Creates and prints a journal as one operation. The result tells the outcome; the journal's id
// and number are filled in as soon as it is created, so they are also set when the print was not
// completed and the journal no longer exists.
TResultatEdition TdmJournal::EditerJournal(QChar valeurs, Currency totalAffiche, bool lectureEcriture,
                                           const TEntetePage& entete, const TApercu& apercu) {
    TResultatEdition resultat;
    // Refused before the transaction opens, so nothing is read or locked.
    if (!lectureEcriture) {
        avertir(QStringLiteral("Votre profil ne vous permet pas d'éditer le journal."));
        resultat.issue = TIssueEdition::Refuse;
        return resultat;
    }
    // Declared outside the try, so it still covers the catch block. Each return without Commit,
    // and an exception that is not a DbError, leaves the rollback to it.
    TransactionGuard transaction(dm_, true);
    try {
        const std::int64_t id = GenererJournal(valeurs, totalAffiche);
        if (id == -1) {
            avertir(QStringLiteral("Il n'y a aucune écriture en attente de journal."));
            resultat.issue = TIssueEdition::AucuneEcriture;
            return resultat;  // rolled back by the guard
        }
        resultat.journalId = id;
        resultat.numero = NumeroJournal(id);
        bool imprime = false;
        imprimer(id, valeurs, entete, apercu, &imprime);
        // Closing the preview without printing cancels the edition: the entries wait again and the
        // number can be given to the next journal.
        if (!imprime) {
            resultat.issue = TIssueEdition::NonImprime;
            return resultat;  // rolled back by the guard: no journal, no stamped entry
        }
        // The commit comes after the print, so a stored journal is one whose print was completed.
        // The outcome is set after it, since the commit can itself fail.
        transaction.Commit();
        resultat.issue = TIssueEdition::Imprime;
        return resultat;
    } catch (const db::DbError& e) {
        // The log gets the database's own text; the user gets a general message, or the advice to
        // refresh when another user is the cause.
        journaliser('W', QStringLiteral("LEDR : Erreur à la génération d'un nouveau journal  ") + e.text(),
                    QStringLiteral("TfrmVisuJournal.ActionEditerJournalExecute"));
        // A lock time-out, or the same number stored meanwhile by another user's edition.
        if (e.code() == 1205 || e.code() == 1062) {
            avertir(QStringLiteral(
                "Les informations que vous manipulez ont été modifiées par un autre utilisateur "
                "et ne peuvent pas être sauvegardées.\rVeuillez rafraîchir votre affichage"));
        } else {
            avertir(QStringLiteral("Erreur à la génération d'un nouveau journal "));
        }
        // Clears the id and number that may already be set, as they belong to a journal that is
        // not kept. The caller gets the default outcome.
        resultat = TResultatEdition{};
        return resultat;
    }
}

// Opens no transaction and stores nothing: the number, the total and the carried amount are read
// again from the stored journals.
void TdmJournal::ReEditerJournal(std::int64_t journalId, QChar valeurs, const TEntetePage& entete,
                                 const TApercu& apercu) {
    imprimer(journalId, valeurs, entete, apercu, nullptr);
}

}  // namespace qor::ledrin::ledger
