/*
 * Turns validated operations into numbered, printed journals, then lists, reprints and exports
 * them. Reads of entry lines go through one query, lire, whose sort order the XML export relies on
 * for its grouping; the resulting rows feed the report builder and both exports alike. Editer is
 * the only method here that writes: it locks the cash office, attaches the waiting operations to a
 * new journal row, sums what was attached, then builds the report from those still uncommitted
 * rows. The commit comes last, after the preview callback has returned, so its steps cannot be
 * reordered freely.
 */
#include "vavuv/closing/general_journal.h"

#include <QFont>

#include "framework/extraction_writer.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"
#include "platform/report/report.h"
#include "vavuv/closing/day_validation.h"

namespace qor::vavuv::closing {

namespace {

// Reads the bytes as Latin-1, which suits the plain ASCII parameter and field names passed here.
// Accented text must not go through it: a UTF-8 "é" would become two characters.
QString N(const char* s) { return QString::fromLatin1(s); }
// An absent amount and a zero amount both give an empty string, so a printed or XML cell never
// shows 0.
QString montant(const std::optional<Currency>& m) { return m && *m != Currency() ? MontantToStr(*m) : QString(); }

// Shown in two situations of Editer: the lock on the cash office timed out, or the lock was
// obtained but no operation was waiting any more.
const QString kAutreUtilisateur = QStringLiteral("L'édition a été effectuée par un autre utilisateur.");

}  // namespace

// The supplier is tested first, then the payer, and the group's label serves when both are empty.
// The margin marks the secondary side: with retrait 3, an expense's debit line gives the supplier
// flush left and its credit line gives three spaces and the expense nature, while a receipt does
// the reverse, with the payer flush left on the credit side.
QString TLigneJournal::Texte(int retrait) const {
    // The side depends on the debit being present, not on its value: a stored debit of zero still
    // counts as a debit line here, although Document and the exports leave its amount blank.
    const bool auDebit = debit.has_value();
    const QString marge(retrait, QLatin1Char(' '));
    if (!fournisseur.isEmpty()) return auDebit ? fournisseur : marge + natureDepense;
    if (!tireur.isEmpty()) return auDebit ? marge + natureRecette : tireur;
    return groupe;
}

std::vector<TJournalEdite> TdmJournal::Journaux() {
    // The refresh is skipped inside a transaction, so a caller that has one open keeps reading
    // within it. The other listing methods follow the same rule.
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT JOURNAL_GENERAL_VAVUV_ID, NUMERO_JOURNAL, DATE_EDITION, TOTAL FROM "
                                              "JOURNAUX_GENERAUX_REGIES WHERE VAVUV_ID = :r AND DATE_EDITION IS NOT NULL "
                                              "ORDER BY NUMERO_JOURNAL DESC"),
                               {{N("r"), regie_.VAVUV_ID}});
    std::vector<TJournalEdite> v;
    for (q->First(); !q->Eof(); q->Next())
        v.push_back({q->Fields(0).AsLargeInt(), static_cast<int>(q->Fields(1).AsInteger()), q->Fields(2).AsDateTime(),
                     q->Fields(3).AsCurrency()});
    return v;
}

// The one query behind Lignes and Liste. `condition` is pasted into the SQL after "AND", so it
// must be a non-empty expression written in code, using the aliases E, O, L, C and so on; anything
// variable belongs in `valeurs`, which must also bind :r. The expense and receipt natures are
// fetched by subqueries limited to one row because an entry line may have several: joining them
// would repeat the line and count its amount several times in the totals.
std::vector<TLigneJournal> TdmJournal::lire(const QString& condition, const db::NamedValues& valeurs) {
    // Every line of the entries is listed, its account's label empty when the nomenclature has no row
    // for it; the amounts are the entry line's own.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral(
            "SELECT COALESCE(J.NUMERO_JOURNAL, 0), E.NUMERO_ECRITURE, L.NUMERO_LIGNE, E.DATE_ECRITURE, C.NUMERO, "
            "COALESCE(NM.LIBELLE, ''), L.DEBIT, L.CREDIT, COALESCE(F.RAISON_SOCIALE, ''), "
            "COALESCE((SELECT ND.LIBELLE FROM LIGNES_DEPENSES_REGIES LD JOIN NATURES_DEPENSES_REGIES ND ON "
            "ND.NATURE_DEPENSE_VAVUV_ID = LD.NATURE_DEPENSE_VAVUV_ID WHERE LD.LIGNE_ECRITURE_VAVUV_ID = L.LIGNE_ECRITURE_VAVUV_ID "
            "ORDER BY LD.LIGNE_DEPENSE_VAVUV_ID LIMIT 1), ''), "
            "COALESCE((SELECT NR.LIBELLE FROM LIGNES_RECETTES_REGIES LR JOIN NATURES_RECETTES_REGIES NR ON "
            "NR.NATURE_RECETTE_VAVUV_ID = LR.NATURE_RECETTE_VAVUV_ID WHERE LR.LIGNE_ECRITURE_VAVUV_ID = L.LIGNE_ECRITURE_VAVUV_ID "
            "ORDER BY LR.LIGNE_RECETTE_VAVUV_ID LIMIT 1), ''), COALESCE(R.TIREUR, ''), COALESCE(G.LIBELLE, '') "
            "FROM ECRITURES_REGIES E JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = E.OPERATION_VAVUV_ID "
            "JOIN LIGNES_ECRITURES_REGIES L ON L.ECRITURE_VAVUV_ID = E.ECRITURE_VAVUV_ID "
            "JOIN REGIES_COMPTES C ON C.VAVUV_COMPTE_ID = L.VAVUV_COMPTE_ID "
            "LEFT JOIN NOMENCLATURE_REGIES NM ON NM.NUMERO = C.NUMERO "
            "LEFT JOIN JOURNAUX_GENERAUX_REGIES J ON J.JOURNAL_GENERAL_VAVUV_ID = O.JOURNAL_GENERAL_VAVUV_ID "
            "LEFT JOIN DEPENSES_REGIES D ON D.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID "
            "LEFT JOIN FOURNISSEURS_REGIES F ON F.FOURNISSEUR_VAVUV_ID = D.FOURNISSEUR_VAVUV_ID "
            "LEFT JOIN RECETTES_REGIES R ON R.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID "
            "LEFT JOIN TYPE_OP_REG T ON T.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID "
            "LEFT JOIN GROUPES_OPERATIONS_REGIES_REF G ON G.GROUPE_OPERATION_VAVUV_REF_ID = T.GROUPE_OPERATION_VAVUV_REF_ID "
            "WHERE E.VAVUV_ID = :r AND O.JOURNEE_ID IS NOT NULL AND ") +
            condition + QStringLiteral(" ORDER BY J.NUMERO_JOURNAL, E.NUMERO_ECRITURE, L.NUMERO_LIGNE"),
        valeurs);
    std::vector<TLigneJournal> v;
    v.reserve(static_cast<std::size_t>(q->RecordCount()));
    // Fields are read by position, in the order of the SELECT list: 0 is the journal number, 6 and
    // 7 the amounts, 12 the group's label. A column inserted in the middle of the query shifts
    // every index after it.
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneJournal l;
        l.numeroJournal = static_cast<int>(q->Fields(0).AsInteger());
        l.ecriture = static_cast<int>(q->Fields(1).AsInteger());
        l.ligne = static_cast<int>(q->Fields(2).AsInteger());
        l.date = q->Fields(3).AsDateTime();
        l.compte = q->Fields(4).AsString();
        l.intitule = q->Fields(5).AsString();
        // A NULL amount leaves the optional empty instead of making it zero. Texte needs that
        // difference to tell a debit line from a credit line.
        if (!q->Fields(6).IsNull()) l.debit = q->Fields(6).AsCurrency();
        if (!q->Fields(7).IsNull()) l.credit = q->Fields(7).AsCurrency();
        l.fournisseur = q->Fields(8).AsString();
        l.natureDepense = q->Fields(9).AsString();
        l.natureRecette = q->Fields(10).AsString();
        l.tireur = q->Fields(11).AsString();
        l.groupe = q->Fields(12).AsString();
        v.push_back(std::move(l));
    }
    return v;
}

// `journalId` matters only for TLignes::Journal and is ignored otherwise. Waiting lines come back
// with journal number 0, since their operation has no journal to join.
std::vector<TLigneJournal> TdmJournal::Lignes(TLignes quelles, std::int64_t journalId) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    db::NamedValues v{{N("r"), regie_.VAVUV_ID}};
    switch (quelles) {
        case TLignes::EnAttente: return lire(QStringLiteral("O.JOURNAL_GENERAL_VAVUV_ID IS NULL"), v);
        case TLignes::Journal:
            v.push_back({N("j"), static_cast<long long>(journalId)});
            return lire(QStringLiteral("O.JOURNAL_GENERAL_VAVUV_ID = :j"), v);
        // Leaves the switch for the final return, which also gives the function a result on every
        // path.
        case TLignes::Journalisees: break;
    }
    return lire(QStringLiteral("O.JOURNAL_GENERAL_VAVUV_ID IS NOT NULL"), v);
}

// Starts from all lines already in a journal and narrows them by one criterion, so waiting lines
// never appear, even when searching by entry or amount. `valeur` is read as an integer id except
// for Montant, where it must hold a Currency; Tout ignores it.
std::vector<TLigneJournal> TdmJournal::Liste(TSelection selection, const QVariant& valeur) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    db::NamedValues v{{N("r"), regie_.VAVUV_ID}};
    QString condition = QStringLiteral("O.JOURNAL_GENERAL_VAVUV_ID IS NOT NULL");
    // Adds the condition and its value together. The condition must use the name :v, and a second
    // call would bind that name twice, which is why Montant does not use this helper.
    const auto avec = [&](const QString& c, const db::Value& x) {
        condition += QStringLiteral(" AND ") + c;
        v.push_back({N("v"), x});
    };
    switch (selection) {
        case TSelection::Tout: break;
        case TSelection::Journal: avec(QStringLiteral("O.JOURNAL_GENERAL_VAVUV_ID = :v"), valeur.toLongLong()); break;
        case TSelection::Ecriture: avec(QStringLiteral("E.ECRITURE_VAVUV_ID = :v"), valeur.toLongLong()); break;
        case TSelection::CompteDebit: avec(QStringLiteral("L.CREDIT IS NULL AND L.VAVUV_COMPTE_ID = :v"), valeur.toLongLong()); break;
        case TSelection::CompteCredit: avec(QStringLiteral("L.DEBIT IS NULL AND L.VAVUV_COMPTE_ID = :v"), valeur.toLongLong()); break;
        case TSelection::Compte: avec(QStringLiteral("L.VAVUV_COMPTE_ID = :v"), valeur.toLongLong()); break;
        case TSelection::Montant:
            // The same amount is bound under two names, one for each side. Searching for 150.00
            // finds a line debited 150.00 as well as one credited 150.00.
            condition += QStringLiteral(" AND (L.DEBIT = :v OR L.CREDIT = :v2)");
            v.push_back({N("v"), valeur.value<Currency>()});
            v.push_back({N("v2"), valeur.value<Currency>()});
            break;
    }
    return lire(condition, v);
}

// Applies the same filters as Liste, so an account offered here has at least one line to show when
// its id is passed back with the same selection. Any selection other than the two one-sided ones
// lists the accounts of both sides.
std::vector<std::pair<QString, std::int64_t>> TdmJournal::ComptesSelection(TSelection selection) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    // Debit lines have no credit and credit lines no debit: a side is told by the other's absence.
    const QString cote = selection == TSelection::CompteDebit    ? QStringLiteral(" AND L.CREDIT IS NULL")
                         : selection == TSelection::CompteCredit ? QStringLiteral(" AND L.DEBIT IS NULL")
                                                                 : QString();
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT C.VAVUV_COMPTE_ID, C.NUMERO, COALESCE(MAX(NM.LIBELLE), '') FROM ECRITURES_REGIES E "
                       "JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = E.OPERATION_VAVUV_ID "
                       "JOIN LIGNES_ECRITURES_REGIES L ON L.ECRITURE_VAVUV_ID = E.ECRITURE_VAVUV_ID "
                       "JOIN REGIES_COMPTES C ON C.VAVUV_COMPTE_ID = L.VAVUV_COMPTE_ID "
                       "LEFT JOIN NOMENCLATURE_REGIES NM ON NM.NUMERO = C.NUMERO "
                       "WHERE E.VAVUV_ID = :r AND O.JOURNEE_ID IS NOT NULL AND O.JOURNAL_GENERAL_VAVUV_ID IS NOT NULL") +
            cote + QStringLiteral(" GROUP BY C.VAVUV_COMPTE_ID, C.NUMERO ORDER BY C.NUMERO, C.VAVUV_COMPTE_ID"),
        {{N("r"), regie_.VAVUV_ID}});
    std::vector<std::pair<QString, std::int64_t>> v;
    for (q->First(); !q->Eof(); q->Next())
        v.emplace_back(q->Fields(1).AsString() + QStringLiteral(" - ") + q->Fields(2).AsString().trimmed(), q->Fields(0).AsLargeInt());
    return v;
}

// The limit is the last second of the working date, so other editions of the same day do not
// block. With a working date of 10 March, a journal dated 10 March 15:00 passes and one dated 11
// March 08:00 makes this return false.
bool TdmJournal::ControlerDateEdition() {
    return !db::Exists(dm_.MyConnection(),
                       QStringLiteral("SELECT 1 FROM JOURNAUX_GENERAUX_REGIES WHERE VAVUV_ID = :r AND DATE_EDITION > :fin"),
                       {{N("r"), regie_.VAVUV_ID}, {N("fin"), QDateTime(ctx_.dateTravail, QTime(23, 59, 59))}});
}

// Reads without locking, so the answer can be out of date by the time an edition starts. Editer
// therefore looks again, on locked rows, rather than relying on this.
bool TdmJournal::ExisteOperationsAJournaliser() {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM OPERATIONS_REGIES WHERE VAVUV_ID = :r AND JOURNEE_ID IS NOT NULL AND "
                                     "JOURNAL_GENERAL_VAVUV_ID IS NULL"),
                      {{N("r"), regie_.VAVUV_ID}});
}

// One more than the highest number of this cash office, or 1 when it has no journal. Within a
// transaction the read is a locking one, so that the number is based on current rows; in Editer
// the lock on the cash office also keeps a second edition from picking the same number.
int TdmJournal::GetNumeroJournalSuivant() {
    return static_cast<int>(db::ScalarInteger(dm_.MyConnection(),
                                              QStringLiteral("SELECT COALESCE(MAX(NUMERO_JOURNAL), 0) FROM JOURNAUX_GENERAUX_REGIES "
                                                             "WHERE VAVUV_ID = :r") +
                                                  (dm_.InTransaction() ? QStringLiteral(" FOR UPDATE") : QString()),
                                              {{N("r"), regie_.VAVUV_ID}})) +
           1;
}

// Relies on the TOTAL stored with each journal, not on its lines. With journals 1 and 2 totalling
// 100 and 250, journal 3 carries forward 350 and journal 1 carries forward 0. The strict
// comparison keeps a journal's own total out of its report.
Currency TdmJournal::GetReport(int numero) {
    return db::ScalarCurrency(dm_.MyConnection(),
                              QStringLiteral("SELECT COALESCE(SUM(TOTAL), 0) FROM JOURNAUX_GENERAUX_REGIES WHERE VAVUV_ID = :r "
                                             "AND NUMERO_JOURNAL < :n"),
                              {{N("r"), regie_.VAVUV_ID}, {N("n"), numero}});
}

// Access and date are checked before the transaction opens, so those refusals lock nothing.
// `issue` starts as AucuneOperation and is changed only where another outcome is known, so the
// early returns below that do not set it report that nothing was edited.
TResultatEdition TdmJournal::Editer(bool lectureEcriture, const TApercu& apercu) {
    return Ecrire(QStringLiteral("TfrmVisuJournal.ActionEditerExecute"), [&]() -> TResultatEdition {
        TResultatEdition resultat;
        if (!lectureEcriture) {
            resultat.issue = TIssueEdition::Refuse;
            return resultat;
        }
        if (!ControlerDateEdition()) {
            dm_.GetMessage(586);
            resultat.issue = TIssueEdition::DateEdition;
            return resultat;
        }
        // Everything up to Commit depends on this guard: a return in between undoes the journal
        // row and the attachments, and frees the locks. The locks also last as long as the preview
        // stays open.
        TransactionGuard transaction(dm_, true);
        auto& c = dm_.MyConnection();
        try {
            // Two editions of one cash office run one after the other (the second, after a short wait,
            // finds nothing left to attach or is told).
            db::OpenStatement(c, QStringLiteral("SELECT VAVUV_ID FROM REGIES WHERE VAVUV_ID = :r FOR UPDATE WAIT 5"),
                              {{N("r"), regie_.VAVUV_ID}});
        } catch (const db::DbLockTimeout&) {
            MessageDlgQOR(kAutreUtilisateur, mtWarning, mbOKOnly, 0);
            // Gives the caller the same outcome as an empty waiting list; only the message box has
            // told the user.
            return resultat;
        }
        if (avantEcriture_) avantEcriture_();
        auto attente = db::OpenStatement(c,
                                         QStringLiteral("SELECT OPERATION_VAVUV_ID FROM OPERATIONS_REGIES WHERE VAVUV_ID = :r AND "
                                                        "JOURNEE_ID IS NOT NULL AND JOURNAL_GENERAL_VAVUV_ID IS NULL FOR UPDATE"),
                                         {{N("r"), regie_.VAVUV_ID}});
        // Reached when another edition finished while this one waited for the lock: the other
        // attached the operations, so none is left here.
        if (attente->IsEmpty()) {
            MessageDlgQOR(kAutreUtilisateur, mtWarning, mbOKOnly, 0);
            return resultat;  // rolled back by the guard
        }
        // The ids are collected once and the update below names exactly these. An operation
        // validated after this read is not swept in and waits for the next journal.
        std::vector<std::int64_t> ids;
        for (attente->First(); !attente->Eof(); attente->Next()) ids.push_back(attente->Fields(0).AsLargeInt());
        resultat.numero = GetNumeroJournalSuivant();
        resultat.journalId = dm_.GetNewId();
        // The row is inserted with a total of 0 because the operations need its id before they can
        // be attached, and the sum can be taken only once they are. The date joins the working
        // date to the present clock time, which is what ControlerDateEdition later compares.
        db::Run(c,
                QStringLiteral("INSERT INTO JOURNAUX_GENERAUX_REGIES (JOURNAL_GENERAL_VAVUV_ID, VAVUV_ID, NUMERO_JOURNAL, TOTAL, "
                               "DATE_EDITION, UTILISATEUR) VALUES (:id, :r, :n, 0, :date, :u)"),
                {{N("id"), static_cast<long long>(resultat.journalId)},
                 {N("r"), regie_.VAVUV_ID},
                 {N("n"), resultat.numero},
                 {N("date"), QDateTime(ctx_.dateTravail, QTime::currentTime())},
                 {N("u"), ctx_.login}});
        db::NamedValues v{{N("j"), static_cast<long long>(resultat.journalId)}};
        db::Run(c,
                QStringLiteral("UPDATE OPERATIONS_REGIES SET JOURNAL_GENERAL_VAVUV_ID = :j WHERE OPERATION_VAVUV_ID IN (%1)")
                    .arg(db::BoundList(N("o"), ids, v)),
                v);
        // The total is what was attached, summed here: never the figure the screen showed.
        resultat.total = db::ScalarCurrency(
            c,
            QStringLiteral("SELECT COALESCE(SUM(L.DEBIT), 0) FROM LIGNES_ECRITURES_REGIES L JOIN ECRITURES_REGIES E ON "
                           "E.ECRITURE_VAVUV_ID = L.ECRITURE_VAVUV_ID JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = "
                           "E.OPERATION_VAVUV_ID WHERE O.JOURNAL_GENERAL_VAVUV_ID = :j"),
            {{N("j"), static_cast<long long>(resultat.journalId)}});
        db::Run(c, QStringLiteral("UPDATE JOURNAUX_GENERAUX_REGIES SET TOTAL = :t WHERE JOURNAL_GENERAL_VAVUV_ID = :j"),
                {{N("t"), resultat.total}, {N("j"), static_cast<long long>(resultat.journalId)}});
        // Lignes runs inside the open transaction and so sees the attachments just made. GetReport
        // looks only at lower numbers, so the new journal's own row does not add to its
        // carried-forward amount.
        auto document = Document(resultat.numero, Lignes(TLignes::Journal, resultat.journalId), GetReport(resultat.numero));
        // The report lives only until this lambda returns: the callback must finish with it before
        // returning and keep no reference to it.
        apercu(*document);
        if (!Imprime()) {
            // The number, id and total stay filled in although their journal is rolled back, so a
            // caller must look at `issue` before using them.
            resultat.issue = TIssueEdition::NonImprime;
            return resultat;  // rolled back: no journal, no operation attached
        }
        // The outcome becomes Imprime only after the commit, so an error thrown by the commit
        // cannot be reported as a success.
        transaction.Commit();
        resultat.issue = TIssueEdition::Imprime;
        return resultat;
    });
}

// Lines and carried-forward amount are read again from the base, then go through the same Document
// as the first edition.
bool TdmJournal::ReEditer(std::int64_t journalId, const TApercu& apercu) {
    const auto lignes = Lignes(TLignes::Journal, journalId);
    // Tested before the number is looked up, so an unknown id ends here with message 612 as well.
    if (lignes.empty()) {
        dm_.GetMessage(612);
        return false;
    }
    const int numero = static_cast<int>(
        db::ScalarInteger(dm_.MyConnection(),
                          QStringLiteral("SELECT NUMERO_JOURNAL FROM JOURNAUX_GENERAUX_REGIES WHERE JOURNAL_GENERAL_VAVUV_ID = :j"),
                          {{N("j"), static_cast<long long>(journalId)}}));
    auto document = Document(numero, lignes, GetReport(numero));
    apercu(*document);
    return true;
}

// Builds the data rows first, then the bands that lay them out. `lignes` is printed in the order
// given, and the totals are computed here from those lines instead of being read from the journal
// row.
std::unique_ptr<report::Report> TdmJournal::Document(int numero, const std::vector<TLigneJournal>& lignes, Currency report) {
    using namespace qor::report;
    auto source = std::make_unique<TableDataSource>(
        QStringList{N("DATE"), N("NUMERO"), N("COMPTE_DEBIT"), N("COMPTE_CREDIT"), N("INTITULE"), N("TEXTE"), N("DEBIT"),
                    N("CREDIT")});
    // Both sides start from the carried-forward amount, so the closing totals are cumulative: 350
    // carried forward and debits of 40 give 390.
    Currency debits = report, credits = report;
    for (const TLigneJournal& l : lignes) {
        // A zero amount counts as none here, so the line's account number goes in neither account
        // column on its account.
        const bool auDebit = l.debit && *l.debit != Currency();
        const bool auCredit = l.credit && *l.credit != Currency();
        source->addRow({l.date.date().toString(QStringLiteral("dd/MM/yyyy")),
                        QString::number(l.ecriture) + QLatin1Char('.') + QString::number(l.ligne), auDebit ? l.compte : QString(),
                        auCredit ? l.compte : QString(), l.intitule, l.Texte(53), montant(l.debit), montant(l.credit)});
        if (l.debit) debits += *l.debit;
        if (l.credit) credits += *l.credit;
    }
    auto rep = std::make_unique<Report>();
    rep->setTitle(QStringLiteral("Aperçu/Impression du journal général de régie"));
    rep->setDocumentName(QStringLiteral("Journal general de vavuv"));
    rep->pageSetup().orientation = Orientation::Landscape;
    QFont police = rep->defaultFont();
    police.setPointSizeF(8);
    rep->setDefaultFont(police);
    // Ownership passes to the report and `source` is empty afterwards, so rows have to be added
    // before this point.
    rep->setDataSource(std::move(source));
    PreparerDocument(*rep, QStringLiteral("JOURNAL GENERAL N° %1 AU %2").arg(numero).arg(ctx_.dateTravail.toString(QStringLiteral("dd/MM/yyyy"))));
    constexpr double h = 4.5;
    struct Colonne {
        const char *titre, *champ;
        double x, w;
        bool droite;
    };
    // One table drives both the heading and the detail band, which keeps them aligned. Each x is
    // the previous x plus its width (128 + 94 = 222), ending at 282; the carried-forward and total
    // amounts repeat 222 and 252 as literals, so moving a column means changing those too.
    const Colonne cols[] = {{"Date", "DATE", 0, 20, false},           {"Numéro", "NUMERO", 20, 18, false},
                            {"Compte débiteur", "COMPTE_DEBIT", 38, 20, false}, {"Compte créditeur", "COMPTE_CREDIT", 58, 20, false},
                            {"Intitulé", "INTITULE", 78, 50, false},    {"Texte", "TEXTE", 128, 94, false},
                            {"Montant débité", "DEBIT", 222, 30, true},  {"Montant crédité", "CREDIT", 252, 30, true}};
    Band& tete = rep->addBand(BandKind::PageHeader);
    for (const Colonne& c : cols) {
        // The titles contain accents and are decoded as UTF-8, unlike the field names, which are
        // plain ASCII.
        auto& t = tete.addText(QString::fromUtf8(c.titre), QRectF(c.x, 0, c.w, 8));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter);
        t.setFrame(Frame::all());
        // "Compte débiteur" and the like take two lines of the heading's height rather than be cut.
        t.setWordWrap(true);
    }
    tete.setHeight(9);
    // The carried-forward amount, on both sides, only when there is one.
    if (report != Currency()) {
        // Debit and credit sit on two rows, the second one h lower, each amount under its own
        // column. The height is 2 × 4.5 + 1 = 10.
        Band& titre = rep->addBand(BandKind::Title);
        titre.addText(QStringLiteral("Report débit"), QRectF(128, 0, 46, h)).setBold(true);
        titre.addText(MontantToStr(report), QRectF(222, 0, 29, h)).setAlignment(Qt::AlignRight);
        titre.addText(QStringLiteral("Report crédit"), QRectF(128, h, 46, h)).setBold(true);
        titre.addText(MontantToStr(report), QRectF(252, h, 29, h)).setAlignment(Qt::AlignRight);
        titre.setHeight(2 * h + 1);
    }
    Band& ligne = rep->addBand(BandKind::Detail);
    for (const Colonne& c : cols) {
        // The field is inset by 0.5 on each side so that neighbouring values do not touch: the
        // debit column, 222 to 252, prints between 222.5 and 251.5.
        auto& t = ligne.addField(QString::fromLatin1(c.champ), QRectF(c.x + 0.5, 0, c.w - 1, h));
        if (c.droite) t.setAlignment(Qt::AlignRight);
    }
    ligne.setHeight(h + 0.5);
    Band& totaux = rep->addBand(BandKind::Summary);
    // The rule spans the two amount columns only, from the left edge of the debits at 222 to the
    // right edge of the credits at 282.
    totaux.addLine(QLineF(222, 0.5, 282, 0.5), 0.4);
    totaux.addText(QStringLiteral("Totaux débit"), QRectF(128, 1.5, 46, h)).setBold(true);
    totaux.addText(MontantToStr(debits), QRectF(222, 1.5, 29, h)).setAlignment(Qt::AlignRight);
    totaux.addText(QStringLiteral("Totaux crédit"), QRectF(128, 1.5 + h, 46, h)).setBold(true);
    totaux.addText(MontantToStr(credits), QRectF(252, 1.5 + h, 29, h)).setAlignment(Qt::AlignRight);
    totaux.setHeight(2 * h + 3);
    return rep;
}

// Nests lines in entries and entries in journals in a single pass, opening a new element whenever
// a number changes. The lines must therefore arrive sorted by journal, then entry, as lire returns
// them; in another order the same journal would be opened several times.
void TdmJournal::ExtraireXml(const QString& fichier, const std::vector<TLigneJournal>& lignes) {
    ExtractionDocument doc(ExtractionEnvelope::ForModule(QStringLiteral("VAVUV"), regie_.ETABLISSEMENT_ID, ctx_.anneeExercice),
                           QStringLiteral("LISTE DES JOURNAUX GENERAUX"), QStringLiteral("JOURNAUX_GENERAUX"));
    ExtractionElement liste = doc.List();
    std::optional<ExtractionElement> journal, ecritures, ecriture;
    // Journal number 0 is a real value, that of waiting lines, so -1 stands for "none yet".
    int numeroJournal = -1, numeroEcriture = -1;
    for (const TLigneJournal& l : lignes) {
        if (!journal || l.numeroJournal != numeroJournal) {
            journal = liste.Add(QStringLiteral("JOURNAL"));
            journal->SetAttribute(QStringLiteral("NUMERO_JOURNAL"), QString::number(l.numeroJournal));
            journal->AddText(QStringLiteral("DATE_JOURNAL"), l.date.date().toString(QStringLiteral("dd/MM/yyyy")));
            ecritures = journal->Add(QStringLiteral("ECRITURES"));
            numeroJournal = l.numeroJournal;
            // Forces a new ECRITURE under the new journal. Without it, a journal starting with the
            // entry number that ended the previous one would put its lines in the previous
            // journal's element.
            numeroEcriture = -1;
        }
        if (l.ecriture != numeroEcriture) {
            ecriture = ecritures->Add(QStringLiteral("ECRITURE"));
            ecriture->SetAttribute(QStringLiteral("NUMERO_ECRITURE"), QString::number(l.ecriture));
            numeroEcriture = l.ecriture;
        }
        ExtractionElement e = ecriture->Add(QStringLiteral("LIGNE_ECRITURE"));
        e.SetAttribute(QStringLiteral("NUMERO_LIGNE"), QString::number(l.ligne));
        e.AddText(QStringLiteral("COMPTE"), l.compte);
        e.AddText(QStringLiteral("REFERENCE"), l.Texte(19));
        e.AddText(QStringLiteral("MONTANT_DEBIT"), montant(l.debit));
        e.AddText(QStringLiteral("MONTANT_CREDIT"), montant(l.credit));
    }
    doc.Save(fichier);
}

// Writes one flat record per line, with the journal and entry numbers repeated, so unlike the XML
// export it does not depend on the order of the lines.
void TdmJournal::ExtraireDbf(const QString& fichier, const std::vector<TLigneJournal>& lignes) {
    using F = dbf::DbfField;
    // The setters below address these fields by position, 0 to 9, and cut their text to the widths
    // declared here (8, 10 and 30). Changing a field or a width means changing both places.
    dbf::DbfTable t({F{N("ETABLIS"), 'C', 8, 0}, F{N("EXERCICE"), 'N', 15, 0}, F{N("NUMERO"), 'N', 15, 0}, F{N("DATE"), 'D', 8, 0},
                     F{N("ECRITURE"), 'N', 15, 0}, F{N("LIGNE"), 'N', 15, 0}, F{N("COMPTE"), 'C', 10, 0},
                     F{N("REFERENCE"), 'C', 30, 0}, F{N("DEBIT"), 'N', 15, 3}, F{N("CREDIT"), 'N', 15, 3}},
                    dbf::DbfLevel::DBase4);
    for (const TLigneJournal& l : lignes) {
        const int r = t.AppendRecord();
        t.SetString(r, 0, regie_.ETABLISSEMENT_ID.left(8));
        t.SetInteger(r, 1, ctx_.anneeExercice);
        t.SetInteger(r, 2, l.numeroJournal);
        t.SetDate(r, 3, l.date.date());
        t.SetInteger(r, 4, l.ecriture);
        t.SetInteger(r, 5, l.ligne);
        t.SetString(r, 6, l.compte.left(10));
        // The margin counts towards the 30 characters: an indented text keeps 30 - 19 = 11 of its
        // own, so "Fournitures de bureau" is stored as "Fournitures", while a text without margin
        // keeps 30.
        t.SetString(r, 7, l.Texte(19).left(30));
        // A missing or zero amount is not written, leaving the field as AppendRecord made it.
        if (l.debit && *l.debit != Currency()) t.SetCurrency(r, 8, *l.debit);
        if (l.credit && *l.credit != Currency()) t.SetCurrency(r, 9, *l.credit);
    }
    t.Save(CheminTableDbf(fichier));
}

}  // namespace qor::vavuv::closing
