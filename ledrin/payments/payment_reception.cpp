// The reception of internal payments. A document leaves every query here once its PAIEMENT_ID is set,
// so a second run creates nothing twice; the marking itself only takes a document still unmarked, so
// that two users receiving at once never both pay it (the later one is told to try again).
#include "ledrin/payments/payment_reception.h"

#include <algorithm>
#include <map>

#include "framework/bank_identifiers.h"
#include "framework/exceptions.h"
#include "framework/id_blocks.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "ledrin/payments/validation_in_progress.h"
#include "platform/db/db_error.h"
#include "platform/db/json_rows.h"
#include "platform/db/statement.h"

namespace qor::ledrin::payments {

namespace {

// The literals hold UTF-8 text with French accents, so they are decoded as UTF-8; fromLatin1 would
// turn each accented letter into two wrong characters.
QString L(const char* s) { return QString::fromUtf8(s); }

// Strips the end only: "  AB  " gives "  AB". Leading blanks stay, because in a bank identifier or
// a slip number they may be part of the value.
QString rtrim(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}

// A null column and an empty one both come back as an empty string, so callers test for "nothing
// there" with isEmpty and cannot tell the two apart.
QString texte(db::Query& q, const char* nom) {
    db::Field& f = q.FieldByName(QString::fromLatin1(nom));
    return f.IsNull() ? QString() : f.AsString();
}


// A payment mode as the budget program sends it: none when null or blank.
db::Value mode(db::Query& q, const char* nom) {
    // The column is text and the target a number: "03 " gives 3, while a value that is no whole
    // number, such as "3A", fails toInt and gives a null value just as a blank does.
    const QString m = rtrim(texte(q, nom)).trimmed();
    bool ok = false;
    const int v = m.toInt(&ok);
    return ok ? db::Value(v) : db::Value();
}

// Accepts the plural and the singular, whatever the case and the surrounding blanks. mandats and
// reconstitutions use it to write "N" in the line's REGLEMENT when the receiver is this collective
// name.
bool estDiversCreanciers(const QString& nom) {
    const QString n = nom.trimmed().toUpper();
    return n == QLatin1String("DIVERS CREANCIERS") || n == QLatin1String("DIVERS CREANCIER");
}

// Needs the aliases o and cp of kSourceDocuments. It is a chain of ANDs whose one OR is inside
// parentheses, so more conditions can follow it with AND. The test on PAIEMENT_ID is what takes a
// document out of the lists and of a second run once mandats or reconstitutions has marked it.
const QString kEligible = QStringLiteral(
    "o.PAIEMENT_ID IS NULL AND o.ETAT_ECRITURE = 'OK' AND o.DATE_VALIDATION IS NOT NULL AND "
    "(EXISTS (SELECT 1 FROM FONCTION_COMPTE f WHERE f.COMPTE_REFERENCE_ID = cp.COMPTE_REFERENCE_ID AND "
    "f.FONCTION_ID IN ('PMTD', 'VIRFD', 'PMLPO')) OR EXISTS (SELECT 1 FROM AUTORISE_COMPTE a WHERE "
    "a.COMPTE_REFERENCE_ID = cp.COMPTE_REFERENCE_ID AND a.AUTORISATION_ID = 'VIRCO'))");
// This and kReconstitution share no document, since ECRCOD cannot be both 'MD' and 'RG'. Queries
// that join the two with OR put each in parentheses together with its own establishment test.
const QString kMandat = QStringLiteral("o.ECRCOD = 'MD'");
// An 'RG' document counts only with RECONSTITUTION_AVANCE = 'O'; any other 'RG' row, a null flag
// included, is left alone by the reception.
const QString kReconstitution = QStringLiteral("o.ECRCOD = 'RG' AND o.RECONSTITUTION_AVANCE = 'O'");
// The documents with their payment account (cp) and liaison account (cl).
const QString kSourceDocuments = QStringLiteral(
    " FROM OPERATIONS_BUDGETAIRES o JOIN COMPTES_CG cp ON cp.COMPTE_CG_ID = o.COMPTE_PAIEMENT_ID "
    "LEFT JOIN COMPTES_CG cl ON cl.COMPTE_CG_ID = o.COMPTE_LIAISON_ID");
// Kept apart from kSourceDocuments because beneficiaires and reconstitutions must add a JOIN
// before the WHERE. It is built from that constant when the program starts, so it has to stay
// below it in the file.
const QString kDocuments = kSourceDocuments + QStringLiteral(" WHERE ");

// Used both in the list shown by SelectPaiementsEtab and in the reference written by
// reconstitutions, so a slip "12" reads "RECONSTITUTION AVANCE N° 12" in both places.
const QString kReferenceReconstitution = QString::fromUtf8("RECONSTITUTION AVANCE N° ");

}  // namespace

// A payment to create together with its single line. mandats and reconstitutions fill it from the
// documents; ecrirePaiements then sets beneficiaire and paiement, which the caller needs
// afterwards to mark the documents paid.
struct TdmAssistRecepPaiements::Ligne {
    std::int64_t compte = -1;
    // Set by reconstitutions only, from the cash-office account of the slip. mandats keeps each
    // mandate's liaison account in its own list beside the lines.
    std::int64_t liaison = -1;
    // Stays 0 until ecrirePaiements has drawn the identifiers, so it must not be used for marking
    // before that call.
    std::int64_t paiement = 0;
    // -1 stands for a supplier without beneficiary in the establishment; ecrirePaiements tests for
    // values of 0 or less.
    std::int64_t beneficiaire = -1;
    Currency montant;
    // The type is "D" for a payee, "B" for the supplier itself and "O" for a mandate line whose
    // reglement is "N". Only "D" makes ecrirePaiements look for a payee identifier.
    QString nom, reference, differer, reglement, type, rib, domiciliation, bord, c543, fgnum, etsnum;
};

TdmAssistRecepPaiements::TdmAssistRecepPaiements(TdmMain& dm, const SessionContext& ctx, QStringList etablissements)
    : dm_(dm), ctx_(ctx), etablissements_(std::move(etablissements)) {}

// ":e0, :e1..." with their values; a list that names nothing gives NULL, which matches nothing.
QString TdmAssistRecepPaiements::etablissementsParametres(const QStringList& codes, db::NamedValues& v) const {
    // Keeps the requested codes that the user may access, in the order asked. With codes A and B
    // and access to B and C, the condition is ":e0" bound to B; A disappears without an error.
    QStringList accessibles;
    for (const QString& c : codes)
        if (etablissements_.contains(c)) accessibles << c;
    return db::BoundList(QStringLiteral("e"), accessibles, v);
}

// A mandate belongs to the establishment of its liaison account, a replenishment to that of its
// payment account, hence the two branches. The same placeholders appear in both lists and are
// bound once through v.
bool TdmAssistRecepPaiements::VerifPtsAReceptionner() {
    db::NamedValues v;
    const QString in = etablissementsParametres(etablissements_, v);
    try {
        return db::Exists(dm_.MyConnection(),
                          QStringLiteral("SELECT 1") + kDocuments + kEligible + QStringLiteral(" AND ((") + kMandat +
                              QStringLiteral(" AND cl.ETABLISSEMENT_ID IN (%1)) OR (").arg(in) + kReconstitution +
                              QStringLiteral(" AND cp.ETABLISSEMENT_ID IN (%1))) LIMIT 1").arg(in),
                          v);
    } catch (const std::exception& e) {
        // Logged and thrown again rather than answered with false, so that a failed query is not
        // taken for "nothing to receive".
        dm_.Log('E', L("LEDR : Erreur lors de la vérification de l'existance de paiements à receptionner. ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmAssistRecepPaiements.VerifPtsAReceptionner"));
        throw;
    }
}

// One unvalidated row is enough: a payment with two lines, one of them validated, still counts.
// The three EXISTS cover payment lines, manual payments and external payments; a payment with no
// row in any of these tables does not count.
bool TdmAssistRecepPaiements::ExistePaiementsNonValides() {
    db::NamedValues v;
    const QString in = etablissementsParametres(etablissements_, v);
    try {
        return db::Exists(
            dm_.MyConnection(),
            QStringLiteral("SELECT 1 FROM PAIEMENTS p WHERE p.ETABLISSEMENT_ID IN (%1) AND (EXISTS (SELECT 1 FROM "
                           "LIGNES_PAIEMENTS l WHERE l.PAIEMENT_ID = p.PAIEMENT_ID AND l.DATE_VALIDATION IS NULL) OR "
                           "EXISTS (SELECT 1 FROM PAIEMENTS_MANUELS m WHERE m.PAIEMENT_ID = p.PAIEMENT_ID AND "
                           "m.DATE_VALIDATION IS NULL) OR EXISTS (SELECT 1 FROM PAIEMENTS_EXTERNES x WHERE "
                           "x.PAIEMENT_ID = p.PAIEMENT_ID AND x.DATE_VALIDATION IS NULL)) LIMIT 1")
                .arg(in),
            v);
    } catch (const std::exception& e) {
        dm_.Log('E', L("LEDR : Erreur lors de la vérification de l'existance de paiements en attente de validation. ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmAssistRecepPaiements.VerifPtsAReceptionner"));
        throw;
    }
}

// Looks at the document's own ETSNUM, not at the establishment of an account, and applies none of
// the kEligible conditions, since an unvalidated mandate could not meet them.
bool TdmAssistRecepPaiements::ExisteMandatsAValider() {
    db::NamedValues v;
    const QString in = etablissementsParametres(etablissements_, v);
    try {
        return db::Exists(dm_.MyConnection(),
                          QStringLiteral("SELECT 1 FROM OPERATIONS_BUDGETAIRES o WHERE o.DATE_VALIDATION IS NULL AND "
                                         "o.ECRCOD = 'MD' AND o.ETSNUM IN (%1) LIMIT 1")
                              .arg(in),
                          v);
    } catch (const std::exception& e) {
        dm_.Log('E',
                L("LEDR : Erreur lors de la vérification de l'existance d'écritures automatiques de type mandat à "
                  "valider. ") +
                    QString::fromUtf8(e.what()),
                QStringLiteral("TdmAssistRecepPaiements.VerifPtsAReceptionner"));
        throw;
    }
}

// Gives one row per establishment with the sum of its mandates and replenishments. An
// establishment code with no row in ETABLISSEMENTS is dropped by the inner join.
std::vector<TEtabAReceptionner> TdmAssistRecepPaiements::SelectEtabPaiementAReceptionner() {
    db::NamedValues v;
    const QString in = etablissementsParametres(etablissements_, v);
    std::vector<TEtabAReceptionner> r;
    try {
        // UNION ALL matters because only the code and the amount are selected: with a plain UNION,
        // two documents of 100.00 for one establishment would merge into one and the total would
        // read 100.00 instead of 200.00.
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT t.ETSNUM, e.PATRONYME, SUM(t.MONTANT) AS TOTAL, e.ETAB_ID FROM (SELECT "
                           "cl.ETABLISSEMENT_ID AS ETSNUM, o.MONTANT") +
                kDocuments + kEligible + QStringLiteral(" AND ") + kMandat +
                QStringLiteral(" AND cl.ETABLISSEMENT_ID IN (%1) UNION ALL SELECT cp.ETABLISSEMENT_ID, o.MONTANT").arg(in) +
                kDocuments + kEligible + QStringLiteral(" AND ") + kReconstitution +
                QStringLiteral(" AND cp.ETABLISSEMENT_ID IN (%1)) t JOIN ETABLISSEMENTS e ON e.ETABLISSEMENT_ID = "
                               "t.ETSNUM GROUP BY t.ETSNUM, e.PATRONYME, e.ETAB_ID ORDER BY t.ETSNUM")
                    .arg(in),
            v);
        // A null ETAB_ID is given as 0. The fields are read by position, so the order of the
        // SELECT list has to follow the members of TEtabAReceptionner.
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({q->Fields(0).AsString(), q->Fields(1).AsString(), q->Fields(2).AsCurrency(),
                         q->Fields(3).IsNull() ? 0 : q->Fields(3).AsInteger()});
    } catch (const std::exception& e) {
        dm_.Log('E', L("LEDR : Erreur lors de la récupération des fournisseurs à réceptionner. ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmAssistRecepPaiements.SelectEtabPaiementAReceptionner"));
        throw;
    }
    return r;
}

// Mandates are listed one by one with their own identifier. Replenishments are added up per slip,
// account and supplier name, with 0 as identifier because such a row stands for several documents:
// 40.00 and 60.00 on slip 12 show as one row of 100.00.
std::vector<TPieceAReceptionner> TdmAssistRecepPaiements::SelectPaiementsEtab(const QString& etablissement) {
    std::vector<TPieceAReceptionner> r;
    // An establishment outside the user's list gives an empty result without a query, the same
    // answer as one with nothing waiting.
    if (!etablissements_.contains(etablissement)) return r;
    try {
        // COALESCE is needed because CONCAT gives NULL as soon as one argument is NULL, which
        // would lose the whole reference of a slip without number. The sort by position (code,
        // slip, identifier) covers both halves of the union and puts 'MD' before 'RG'.
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT o.ECRCOD, o.BORD, o.C543, o.REFECRIT AS REFERENCE, o.FGRSOC, o.MONTANT, "
                           "o.OPERATION_BUDGETAIRE_ID") +
                kDocuments + kEligible + QStringLiteral(" AND ") + kMandat +
                QStringLiteral(" AND cl.ETABLISSEMENT_ID = :e UNION ALL SELECT o.ECRCOD, o.BORD, o.C543, "
                               "CONCAT(:ref, COALESCE(o.BORD, '')), o.FGRSOC, SUM(o.MONTANT), 0") +
                kDocuments + kEligible + QStringLiteral(" AND ") + kReconstitution +
                QStringLiteral(" AND cp.ETABLISSEMENT_ID = :e GROUP BY o.BORD, o.C543, o.ECRCOD, o.FGRSOC "
                               "ORDER BY 1, 2, 7"),
            {{QStringLiteral("e"), etablissement}, {QStringLiteral("ref"), kReferenceReconstitution}});
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({q->Fields(0).AsString(), texte(*q, "BORD"), texte(*q, "C543"), q->Fields(3).AsString(),
                         texte(*q, "FGRSOC"), q->Fields(5).AsCurrency(), q->Fields(6).AsLargeInt()});
    } catch (const std::exception& e) {
        dm_.Log('E', L("LEDR : Erreur lors de la récupération des paiements de l'établissement ") + etablissement +
                         QStringLiteral(" ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmAssistRecepPaiements.SelectEtabPaiementAReceptionner"));
        throw;
    }
    return r;
}

// Finds, for the received suppliers of the waiting documents, the beneficiaries of origin 'C' that
// bear another number but share the IBAN or the RIB. Each is a candidate that regrouper can merge.
// False means either that none was found or that the read failed; unlike the other reads, it
// throws nothing when the query fails.
bool TdmAssistRecepPaiements::ChargerFournisRegroup(std::vector<TLigneRegroupement>& grille,
                                                    const QStringList& etablissements) {
    // Cleared before the query so that rows from an earlier call never remain, whatever the
    // result.
    grille.clear();
    db::NamedValues v;
    const QString in = etablissementsParametres(etablissements, v);
    try {
        // The plain UNION reduces the many documents of one supplier to a single row per
        // establishment; otherwise each candidate would come back once per document. The joined
        // columns of the beneficiary get B_ aliases because both tables have IBAN, BIC and SEPA.
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral(
                "SELECT fr.FOURNISSEUR_RECEPTIONNE_ID, t.ETAB, fr.FGNUM, fr.FGRSOC, fr.FGDOMI, fr.FGRIB, fr.IBAN, "
                "fr.BIC, fr.SEPA, b.BENEFICIAIRE_PAIEMENT_ID, b.RAISON_SOCIALE, b.DOMICILIATION, b.RIB, "
                "b.IBAN AS B_IBAN, b.BIC AS B_BIC, b.SEPA AS B_SEPA, b.MODE_PAIEMENT_ID FROM (SELECT "
                "cl.ETABLISSEMENT_ID AS ETAB, o.ETSNUM, o.FGNUM") +
                kDocuments + kEligible + QStringLiteral(" AND ") + kReconstitution +
                QStringLiteral(" AND cl.ETABLISSEMENT_ID IN (%1) UNION SELECT o.ETSNUM, o.ETSNUM, o.FGNUM").arg(in) +
                kDocuments + kEligible + QStringLiteral(" AND ") + kMandat +
                QStringLiteral(
                    " AND o.ETSNUM IN (%1)) t JOIN FOURNISSEURS_RECEPTIONNES fr ON fr.ETSNUM = t.ETSNUM AND "
                    "fr.FGNUM = t.FGNUM JOIN BENEFICIAIRES_PAIEMENTS b ON b.ETABLISSEMENT_ID = t.ETAB AND "
                    "b.ORIGINE = 'C' AND b.NUMERO <> fr.FGNUM AND (b.IBAN = fr.IBAN OR b.RIB = fr.FGRIB) "
                    "WHERE fr.FGNUM <> '00000A' ORDER BY fr.FOURNISSEUR_RECEPTIONNE_ID, t.ETAB, "
                    "b.BENEFICIAIRE_PAIEMENT_ID")
                    .arg(in),
            v);
        // Detects the change of group and relies on the ORDER BY: rows 7/E1, 7/E1 and 7/E2 give
        // two grid lines, the first with two candidates. The empty start value differs from every
        // key, as a key holds at least the slash.
        QString cle;
        for (q->First(); !q->Eof(); q->Next()) {
            const QString ici = q->Fields(0).AsString() + QLatin1Char('/') + q->Fields(1).AsString();
            if (ici != cle) {
                cle = ici;
                TLigneRegroupement l;
                l.etablissementId = q->Fields(1).AsString();
                l.beneficiaire = std::make_unique<TBeneficiaire>();
                // Refers to the object on the heap, not to l, so it stays valid when l is moved
                // into the grid.
                TBeneficiaire& b = *l.beneficiaire;
                b.Setraison_sociale(texte(*q, "FGRSOC"));
                b.Setdomiciliation(texte(*q, "FGDOMI"));
                b.Setetablissement_id(l.etablissementId);
                b.Setrib(rtrim(texte(*q, "FGRIB")));
                b.Setiban(rtrim(texte(*q, "IBAN")));
                b.Setbic(rtrim(texte(*q, "BIC")));
                // Only "O", in either case, means yes; a null or blank flag gives false.
                b.SetSEPA(rtrim(texte(*q, "SEPA")).toUpper() == QLatin1String("O"));
                b.Setnumero(texte(*q, "FGNUM"));
                b.SetSelectionne(false);
                l.raisonSociale = b.raison_sociale();
                grille.push_back(std::move(l));
            }
            // Works on the last line of the grid, which is the one just pushed or the one the
            // previous row belonged to. Add returns the collection's general item, hence the cast.
            auto& d = static_cast<TDestinataire&>(grille.back().beneficiaire->Destinataires().Add());
            // The identifier stored here is that of the candidate beneficiary, not of a payee: the
            // payee class only serves to hold the candidate in the grid. regrouper reads it back
            // as a beneficiary identifier, so both ends must change together.
            d.Setdestinataire_paiement_id(q->Fields(9).AsLargeInt());
            d.Setraison_sociale(texte(*q, "RAISON_SOCIALE"));
            d.Setdomiciliation(texte(*q, "DOMICILIATION"));
            d.Setrib(rtrim(texte(*q, "RIB")));
            d.Setiban(rtrim(texte(*q, "B_IBAN")));
            d.Setbic(rtrim(texte(*q, "B_BIC")));
            d.SetSEPA(rtrim(texte(*q, "B_SEPA")).toUpper() == QLatin1String("O"));
            d.Setmode_paiement_id(q->FieldByName(QStringLiteral("MODE_PAIEMENT_ID")).IsNull()
                                      ? 0
                                      : q->FieldByName(QStringLiteral("MODE_PAIEMENT_ID")).AsInteger());
            // No candidate is chosen beforehand; regrouper moves and deletes only those selected
            // since.
            d.SetSelectionne(false);
            // The state is set last, so the row ends as unchanged after the loading of its fields.
            d.SetEtat(isUnchanged);
        }
    } catch (const std::exception& e) {
        // A failure halfway through the rows would leave a partial list, so what was already built
        // is thrown away.
        grille.clear();
        dm_.Log('E', L("LEDR : Erreur à la lecture des fournisseurs regroupables") + QStringLiteral(" ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmAssistRecepPaiements.ChargerFournisRegroup"));
        return false;
    }
    return !grille.empty();
}

// Tests one link of the reference account. The function has priority: autorisation is read only
// when fonction is empty.
bool TdmAssistRecepPaiements::TypeComptePaiement(std::int64_t compteReference, const QString& fonction,
                                                 const QString& autorisation) {
    try {
        if (!fonction.isEmpty())
            return db::Exists(dm_.MyConnection(),
                              QStringLiteral("SELECT 1 FROM FONCTION_COMPTE WHERE COMPTE_REFERENCE_ID = :r AND "
                                             "FONCTION_ID = :f"),
                              {{QStringLiteral("r"), static_cast<long long>(compteReference)},
                               {QStringLiteral("f"), fonction}});
        return db::Exists(dm_.MyConnection(),
                          QStringLiteral("SELECT 1 FROM AUTORISE_COMPTE WHERE COMPTE_REFERENCE_ID = :r AND "
                                         "AUTORISATION_ID = :a"),
                          {{QStringLiteral("r"), static_cast<long long>(compteReference)},
                           {QStringLiteral("a"), autorisation}});
    } catch (const std::exception& e) {
        dm_.Log('E', L("LEDR : Erreur lors de la vérification du type de compte de paiement") + QStringLiteral(" ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmAssistRecepPaiements.TypeComptePaiement"));
        throw;
    }
}

// Among the establishment's accounts of function 'PMECR' that have a row in COMPTES_MOUVEMENTES
// for its ETAB_ID, takes the one with the first number. Gives -1 when there is none, a value
// reconstitutions passes on unchanged as the account of its lines.
std::int64_t TdmAssistRecepPaiements::CompteParDefautPMECR(const QString& etablissement) {
    return db::ScalarInteger(
        dm_.MyConnection(),
        QStringLiteral("SELECT c.COMPTE_CG_ID FROM COMPTES_CG c JOIN FONCTION_COMPTE f ON f.COMPTE_REFERENCE_ID = "
                       "c.COMPTE_REFERENCE_ID AND f.FONCTION_ID = 'PMECR' JOIN COMPTES_MOUVEMENTES m ON "
                       "m.COMPTE_CG_ID = c.COMPTE_CG_ID JOIN ETABLISSEMENTS e ON e.ETAB_ID = m.ETAB_ID AND "
                       "e.ETABLISSEMENT_ID = :e WHERE c.ETABLISSEMENT_ID = :e ORDER BY c.NUMERO LIMIT 1"),
        {{QStringLiteral("e"), etablissement}}, -1);
}

// ---- the run ----

void TdmAssistRecepPaiements::Executer(const QStringList& choisis, const std::vector<TLigneRegroupement>& grille) {
    // The caches hold for one run only. Between two runs beneficiaries may be created, merged or
    // deleted and account functions may change, so an identifier kept from the last run could be
    // out of date.
    fournisseurEnCours_.clear();
    beneficiaires_.clear();
    pmtd_.clear();
    try {
        // One guard spans all the chosen establishments and commits once, after the last: when the
        // third fails, the first two are not committed either. It is declared inside the try, so
        // it is destroyed before the handler below runs.
        TransactionGuard t(dm_);
        for (const QString& etablissement : choisis) {
            // The choice comes from the caller, so it is checked again against the user's
            // establishments; a code outside them is passed over without an error.
            if (!etablissements_.contains(etablissement)) continue;
            // Read once per establishment because each payment written carries both the code and
            // this number; 0 when the establishment has no row.
            const auto etabId = db::ScalarInteger(
                dm_.MyConnection(),
                QStringLiteral("SELECT ETAB_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
                {{QStringLiteral("e"), etablissement}}, 0);
            receptionnerEtablissement(etablissement, static_cast<int>(etabId), grille);
        }
        t.Commit();
    } catch (const std::exception& e) {
        // Runs after the guard is gone, so the search for a validation under way is made outside
        // the run's own transaction.
        dm_.Log('W', L("LEDR : Erreur lors de la réception des paiements internes ") + QString::fromUtf8(e.what()),
                QStringLiteral("TfrmAssistRecepPaiements.Executer"));
        // Kept waiting by a validation under way: the user is told so.
        const QString motif = AttenteVerrouEchouee(e) ? MotifValidationEnCours(dm_, choisis) : QString();
        // Every failure leaves as EQorError with a text for the user. The reason found for a lock
        // wait comes first; messageEchec serves when the failure was no lock wait or when no
        // reason was found. The original text is kept in the log line above.
        throw EQorError(motif.isEmpty() ? messageEchec(e) : motif);
    }
    // Reached only after the commit, since the handler always throws.
    dm_.Log('I', L("LEDR : La réception des paiements internes est terminée."),
            QStringLiteral("TdmAssistRecepPaiements.Executer"));
}

// Turns the failure into the user's message, testing particular kinds before the general DbError.
// It depends on the inner handlers rethrowing with a bare throw, which keeps the exact type of the
// exception.
QString TdmAssistRecepPaiements::messageEchec(const std::exception& e) const {
    if (dynamic_cast<const db::DbLockTimeout*>(&e) || dynamic_cast<const db::DbDeadlock*>(&e))
        return L("Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent pas "
                 "être sauvegardées.\rVeuillez réessayer la réception ");
    // A refused key can come from a supplier without beneficiary or from an unknown payment mode.
    // The first message uses the number ecrirePaiements left in fournisseurEnCours_; the second
    // points to the modes.
    if (dynamic_cast<const db::DbForeignKey*>(&e)) {
        // Only a metropolitan year names the supplier; a blank zone is none.
        if (ctx_.nomenclatureReference && ctx_.codeMetropole == QLatin1Char('M'))
            return L("Erreur lors de la réception des paiements internes.\rFournisseur ") + fournisseurEnCours_ +
                   L(" non réceptionné.") + QStringLiteral("\r");
        return L("Erreur lors de la réception des paiements internes.\rVérifiez que les modes de paiement utilisés en "
                 "Comptabilité Budgétaire ont été créés en Comptabilité Générale.\r");
    }
    if (dynamic_cast<const db::DbError*>(&e)) return L("Erreur lors de la réception des paiements internes. ");
    // An exception that is no database error already carries its own message, which is passed on
    // as it is.
    return QString::fromUtf8(e.what());
}

// The order is required. The payees attach to beneficiaries, so those come first; the merge needs
// the received supplier's beneficiary as its target; the payments look up beneficiaries and payees
// by number and name, so both must be final by then.
void TdmAssistRecepPaiements::receptionnerEtablissement(const QString& etablissement, int etabId,
                                                        const std::vector<TLigneRegroupement>& grille) {
    beneficiaires(etablissement);
    destinataires(etablissement);
    // Must precede the payments: ecrirePaiements caches beneficiary identifiers for the run, and a
    // candidate deleted after being cached would leave an identifier that no longer exists. Payees
    // brought over by the merge can then also be found by name.
    regrouper(etablissement, grille);
    mandats(etablissement, etabId);
    reconstitutions(etablissement, etabId);
}

// The received suppliers of the establishment's documents become, or refresh, its beneficiaries. The
// turnover kept is the one of the document whose reference carries the greatest key (its characters 23
// to 27); the name and bank name of a known beneficiary stay as the accounting officer left them.
void TdmAssistRecepPaiements::beneficiaires(const QString& etablissement) {
    // Returns one row per document, so a supplier with three documents appears three times. The
    // sort makes the first row of a supplier the same from one run to the next, which matters
    // because its address and bank details are taken from that row.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT fr.FGNUM, fr.FGRSOC, fr.FGDOMI, fr.FGRIB, fr.SEPA, fr.IBAN, fr.BIC, fr.FGADR1, "
                       "fr.FGADR2, fr.FGCDP, fr.FGVIL, fr.MODPAI, o.FGHFAC, o.REFECRIT") +
            kSourceDocuments +
            QStringLiteral(" JOIN FOURNISSEURS_RECEPTIONNES fr ON fr.FGNUM = o.FGNUM AND fr.ETSNUM = o.ETSNUM WHERE ") +
            kEligible + QStringLiteral(" AND ((") + kMandat + QStringLiteral(" AND cl.ETABLISSEMENT_ID = :e) OR (") +
            kReconstitution +
            QStringLiteral(" AND cp.ETABLISSEMENT_ID = :e)) AND fr.FGNUM <> '00000A' "
                           "ORDER BY fr.FGNUM, o.ECRCOD, o.OPERATION_BUDGETAIRE_ID"),
        {{QStringLiteral("e"), etablissement}});
    // What is kept of a supplier while its documents are read: the greatest key so far, the
    // turnover that came with it and the record number of its first row.
    struct Fournisseur {
        QString cle;
        Currency ca;
        int ligne = 0;
    };
    std::map<QString, Fournisseur> fournisseurs;
    // Keeps the suppliers in the order met. The position in this list is the index k that ties
    // together the lookup, existants and the rows written.
    std::vector<QString> ordre;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString numero = texte(*q, "FGNUM");
        // Positions count from 0, so mid(22, 5) takes characters 23 to 27; a shorter reference
        // gives an empty key, the lowest of all. Keys are compared as text: "00100" beats "00099",
        // but "9" would beat "10".
        const QString cle = texte(*q, "REFECRIT").mid(22, 5);
        auto it = fournisseurs.find(numero);
        if (it == fournisseurs.end()) {
            fournisseurs[numero] = {cle, q->Fields(12).IsNull() ? Currency() : q->Fields(12).AsCurrency(),
                                    q->RecNo()};
            ordre.push_back(numero);
        } else if (cle > it->second.cle) {
            // Reached only for a strictly greater key, so on equal keys the first document read
            // wins. With keys 00012, 00040 and 00031, the turnover of the second document is kept.
            // The record number does not move: the other columns still come from the first row.
            it->second.cle = cle;
            it->second.ca = q->Fields(12).IsNull() ? Currency() : q->Fields(12).AsCurrency();
        }
    }
    // Without suppliers there is nothing to look up or number, and the statements below are not
    // run with empty sets.
    if (ordre.empty()) return;
    db::Connection& c = dm_.MyConnection();
    // Each supplier's beneficiary in the establishment, if it has one, all read in one statement: the
    // run makes at most one per number, so none it makes is looked for.
    std::vector<std::int64_t> existants(ordre.size(), -1);
    {
        // Sends pairs of index and number, such as [0,"F1"] and [1,"F2"]. The answer carries the
        // index back, so its row order does not matter: (1, 55) and (0, NULL) give existants =
        // {-1, 55}.
        db::JsonRows numeros;
        for (std::size_t k = 0; k < ordre.size(); ++k) numeros.Add({static_cast<long long>(k), ordre[k]});
        auto e = db::OpenStatement(c, QStringLiteral(
            "SELECT J.K, (SELECT MIN(b.BENEFICIAIRE_PAIEMENT_ID) FROM BENEFICIAIRES_PAIEMENTS b WHERE b.NUMERO = J.N AND "
            "b.ETABLISSEMENT_ID = :e) FROM JSON_TABLE(:n, '$[*]' COLUMNS (K INT PATH '$[0]', N VARCHAR(4000) PATH '$[1]')) J"),
            {{QStringLiteral("n"), numeros.Text()}, {QStringLiteral("e"), etablissement}});
        // A null means no beneficiary has this number and leaves the -1 in place. If several have
        // it, MIN takes the lowest identifier, the same choice as getBeneficiaireId makes.
        for (e->First(); !e->Eof(); e->Next())
            if (!e->Fields(1).IsNull()) existants[static_cast<std::size_t>(e->Fields(0).AsInteger())] = e->Fields(1).AsLargeInt();
    }
    // Counts the -1 left over, which is the number of identifiers the loop below will use; in the
    // example above it is 1. The two tests, equal to -1 here and above 0 there, must keep
    // splitting the suppliers in the same way.
    const auto nouveaux = static_cast<int>(std::count(existants.begin(), existants.end(), -1));
    const auto ids = NouveauxIdentifiants(dm_, nouveaux);
    db::JsonRows majs, insertions;
    std::size_t prochain = 0;
    for (std::size_t k = 0; k < ordre.size(); ++k) {
        const Fournisseur& f = fournisseurs[ordre[k]];
        // The reading loop left the query at its end, so it is put back on the supplier's first
        // row before the columns are read. This is why the query has to stay open until here.
        q->SetRecNo(f.ligne);
        // A known beneficiary keeps its identifier and goes to the update; a new one takes the
        // next of the block and goes to the insert. The bank identifiers are normalised in both
        // cases.
        const std::int64_t id = existants[k] > 0 ? existants[k] : ids[prochain++];
        (existants[k] > 0 ? majs : insertions)
            .Add({static_cast<long long>(id), texte(*q, "FGADR1"), texte(*q, "FGADR2"), texte(*q, "FGCDP"),
                  texte(*q, "FGVIL"), NormaliserIdentifiantBancaire(texte(*q, "FGRIB")), texte(*q, "SEPA"),
                  NormaliserIdentifiantBancaire(texte(*q, "IBAN")), texte(*q, "BIC"),
                  mode(*q, "MODPAI"), f.ca, texte(*q, "FGRSOC"), texte(*q, "FGDOMI"), ordre[k]});
    }
    // Shared by the update and the insert. The paths '$[0]' to '$[13]' must follow the order of
    // the values added above; a value inserted in the middle shifts all those after it. NOM, DOMI
    // and NUMERO are carried in both sets, though only the insert uses them.
    const QString colonnes = QStringLiteral(
        "'$[*]' COLUMNS (ID BIGINT PATH '$[0]', A1 VARCHAR(4000) PATH '$[1]', A2 VARCHAR(4000) PATH '$[2]', "
        "CP VARCHAR(4000) PATH '$[3]', VILLE VARCHAR(4000) PATH '$[4]', RIB VARCHAR(4000) PATH '$[5]', "
        "SEPA VARCHAR(4000) PATH '$[6]', IBAN VARCHAR(4000) PATH '$[7]', BIC VARCHAR(4000) PATH '$[8]', "
        "MODE BIGINT PATH '$[9]', CA DECIMAL(30,4) PATH '$[10]', NOM VARCHAR(4000) PATH '$[11]', "
        "DOMI VARCHAR(4000) PATH '$[12]', NUMERO VARCHAR(4000) PATH '$[13]')");
    // An empty set is skipped, so a run with only new suppliers makes no update, and the reverse
    // below.
    if (!majs.Empty()) {
        try {
            db::Run(c, QStringLiteral("UPDATE BENEFICIAIRES_PAIEMENTS b JOIN JSON_TABLE(:b, ") + colonnes +
                           QStringLiteral(") J ON b.BENEFICIAIRE_PAIEMENT_ID = J.ID SET b.ADRESSE1 = J.A1, b.ADRESSE2 = J.A2, "
                                          "b.CODE_POSTAL = J.CP, b.VILLE = J.VILLE, b.RIB = J.RIB, b.SEPA = J.SEPA, "
                                          "b.IBAN = J.IBAN, b.BIC = J.BIC, b.MODE_PAIEMENT_ID = J.MODE, b.CA_ORDO = J.CA"),
                    {{QStringLiteral("b"), majs.Text()}});
        } catch (const db::DbError& e) {
            dm_.Log('I', L("LEDRIN : insertion dans la table BENEFICIAIRES_PAIEMENTS impossible.") +
                             QStringLiteral(" ") + e.text(),
                    QStringLiteral("TdmAssistRecepPaiements.MajBenef"));
            // Rethrown with its type, so that messageEchec can still tell a refused key from a
            // lock or another database error.
            throw;
        }
    }
    if (!insertions.Empty()) {
        try {
            // ORIGINE 'O' sets these beneficiaries apart from those of origin 'C', so
            // ChargerFournisRegroup does not offer them as candidates for merging.
            db::Run(c, QStringLiteral("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, "
                                      "MODE_PAIEMENT_ID, RAISON_SOCIALE, ADRESSE1, ADRESSE2, CODE_POSTAL, VILLE, RIB, SEPA, "
                                      "IBAN, BIC, DOMICILIATION, ORIGINE, CA_ORDO, NUMERO) SELECT J.ID, :e, J.MODE, J.NOM, "
                                      "J.A1, J.A2, J.CP, J.VILLE, J.RIB, J.SEPA, J.IBAN, J.BIC, J.DOMI, 'O', J.CA, J.NUMERO "
                                      "FROM JSON_TABLE(:b, ") + colonnes + QStringLiteral(") J"),
                    {{QStringLiteral("b"), insertions.Text()}, {QStringLiteral("e"), etablissement}});
        } catch (const db::DbError& e) {
            dm_.Log('I', L("LEDRIN : insertion dans la table BENEFICIAIRES_PAIEMENTS impossible.") +
                             QStringLiteral(" ") + e.text(),
                    QStringLiteral("TdmAssistRecepPaiements.InsBenef"));
            throw;
        }
    }
}

// The payees of those suppliers become, or refresh, the payees of their beneficiaries; the
// miscellaneous creditors are nobody's payee.
void TdmAssistRecepPaiements::destinataires(const QString& etablissement) {
    // The documents are chosen here by their own ETSNUM. DISTINCT brings several documents of a
    // supplier down to one, so that each payee is not returned once per document. The LEFT JOIN
    // lets a payee without beneficiary through with a null, which the loop then skips.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT t.FGNUM, t.FTRSOC, t.FTRIB, t.FTDOMI, t.FTVIL, t.IBAN, t.BIC, t.SEPA, t.MODPAI, "
                       "b.BENEFICIAIRE_PAIEMENT_ID FROM TIERS_RECEPTIONNES t JOIN (SELECT DISTINCT o.ETSNUM, o.FGNUM") +
            kDocuments + kEligible + QStringLiteral(" AND ((") + kMandat + QStringLiteral(") OR (") + kReconstitution +
            QStringLiteral(")) AND o.ETSNUM = :e) d ON d.ETSNUM = t.ETSNUM AND d.FGNUM = t.FGNUM "
                           "LEFT JOIN BENEFICIAIRES_PAIEMENTS b ON b.ETABLISSEMENT_ID = t.ETSNUM AND "
                           "b.NUMERO = t.FGNUM WHERE t.FGNUM <> '00000A' ORDER BY t.FGNUM, t.FTRSOC"),
        {{QStringLiteral("e"), etablissement}});
    for (q->First(); !q->Eof(); q->Next()) {
        const QString nom = texte(*q, "FTRSOC");
        if (nom.trimmed().toUpper() == QLatin1String("DIVERS CREANCIERS")) continue;
        // A payee of a supplier that has no beneficiary here has nobody to belong to; the supplier's
        // mandate refuses the run on its missing beneficiary.
        if (q->Fields(9).IsNull()) continue;
        const std::int64_t beneficiaire = q->Fields(9).AsLargeInt();
        // Looked up row by row, after the earlier rows were written: if two rows give the same
        // name for one beneficiary, the second finds the payee the first created and refreshes it
        // instead of adding another.
        const std::int64_t existant = getDestinataireId(beneficiaire, nom);
        // A payee's bank details are kept in their one stored form, however the set wrote them.
        db::NamedValues v{{QStringLiteral("rib"), NormaliserIdentifiantBancaire(texte(*q, "FTRIB"))},
                          {QStringLiteral("sepa"), texte(*q, "SEPA")},
                          {QStringLiteral("iban"), NormaliserIdentifiantBancaire(texte(*q, "IBAN"))},
                          {QStringLiteral("bic"), texte(*q, "BIC")},
                          {QStringLiteral("mode"), mode(*q, "MODPAI")},
                          {QStringLiteral("domi"), texte(*q, "FTDOMI")}};
        try {
            if (existant > 0) {
                // The shared values are completed per branch, so each statement gets only the
                // parameters it names. The update leaves the town as it is; only the insert binds
                // it.
                v.push_back({QStringLiteral("id"), static_cast<long long>(existant)});
                db::Run(dm_.MyConnection(),
                        QStringLiteral("UPDATE DESTINATAIRES_PAIEMENTS SET RIB = :rib, SEPA = :sepa, IBAN = :iban, "
                                       "BIC = :bic, MODE_PAIEMENT_ID = :mode, DOMICILIATION = :domi "
                                       "WHERE DESTINATAIRE_PAIEMENT_ID = :id"),
                        v);
            } else {
                v.push_back({QStringLiteral("id"), static_cast<long long>(dm_.GetNewId())});
                v.push_back({QStringLiteral("b"), static_cast<long long>(beneficiaire)});
                v.push_back({QStringLiteral("nom"), nom});
                v.push_back({QStringLiteral("ville"), texte(*q, "FTVIL")});
                db::Run(dm_.MyConnection(),
                        QStringLiteral("INSERT INTO DESTINATAIRES_PAIEMENTS (DESTINATAIRE_PAIEMENT_ID, "
                                       "BENEFICIAIRE_PAIEMENT_ID, MODE_PAIEMENT_ID, RAISON_SOCIALE, VILLE, RIB, "
                                       "DOMICILIATION, SEPA, IBAN, BIC) VALUES (:id, :b, :mode, :nom, :ville, :rib, "
                                       ":domi, :sepa, :iban, :bic)"),
                        v);
            }
        } catch (const db::DbError& e) {
            // The last argument tells in the log which branch failed, since both share this
            // handler. The exception then goes on and ends the run.
            dm_.Log('I', L("LEDRIN : insertion dans la table DESTINATAIRES_PAIEMENTS impossible.") +
                             QStringLiteral(" ") + e.text(),
                    existant > 0 ? QStringLiteral("TdmAssistRecepPaiements.MajDest")
                                 : QStringLiteral("TdmAssistRecepPaiements.InsDest"));
            throw;
        }
    }
}

// The rows of the grid set to "OUI" for this establishment: each selected candidate's payments and
// payees go over to the received supplier's beneficiary (a payee of the same name merging into the
// one it already has), then the candidate goes.
void TdmAssistRecepPaiements::regrouper(const QString& etablissement, const std::vector<TLigneRegroupement>& grille) {
    auto& c = dm_.MyConnection();
    for (const TLigneRegroupement& l : grille) {
        // The grid covers several establishments while the method is called for one, so the other
        // lines wait for their own turn. A line not marked for merging, or without beneficiary
        // object, is left out.
        if (l.etablissementId != etablissement || !l.regrouper || !l.beneficiaire) continue;
        // The target is the beneficiary that beneficiaires has just created or refreshed. When the
        // number is not found, the line is skipped and its candidates stay as they are.
        const std::int64_t nouveau = getBeneficiaireId(l.beneficiaire->numero(), etablissement);
        if (nouveau <= 0) continue;
        const TDestinataires& candidats = l.beneficiaire->Destinataires();
        for (int i = 0; i < candidats.Count(); ++i) {
            const TDestinataire& d = candidats.GetDestinataire(i);
            if (!d.Selectionne()) continue;
            // Holds a beneficiary identifier, as ChargerFournisRegroup stored it. It differs from
            // the target because only beneficiaries with another number are offered; were they
            // equal, the final delete would remove the target itself.
            const long long ancien = d.destinataire_paiement_id();
            const db::NamedValues v{{QStringLiteral("ancien"), ancien},
                                    {QStringLiteral("nouveau"), static_cast<long long>(nouveau)}};
            // The payments go over first, in both tables that name a beneficiary, so that none
            // still points to the candidate when it is deleted.
            db::Run(c, QStringLiteral("UPDATE PAIEMENTS_MANUELS SET BENEFICIAIRE_PAIEMENT_ID = :nouveau WHERE "
                                      "BENEFICIAIRE_PAIEMENT_ID = :ancien"),
                    v);
            db::Run(c, QStringLiteral("UPDATE PAIEMENTS_ORDO SET BENEFICIAIRE_PAIEMENT_ID = :nouveau WHERE "
                                      "BENEFICIAIRE_PAIEMENT_ID = :ancien"),
                    v);
            // Must be read before the remaining payees are moved: after that the candidate has no
            // payee left, and no pair of equal names would be found. Example: candidate 40 has
            // ALPHA (7) and BETA (8), target 90 has ALPHA (3). The query gives the pair 7 and 3;
            // BETA is simply moved.
            auto doublons = db::OpenStatement(
                c,
                QStringLiteral("SELECT a.DESTINATAIRE_PAIEMENT_ID AS EX_DEST_ID, n.DESTINATAIRE_PAIEMENT_ID AS "
                               "NOUV_DEST_ID FROM DESTINATAIRES_PAIEMENTS a JOIN DESTINATAIRES_PAIEMENTS n ON "
                               "n.RAISON_SOCIALE = a.RAISON_SOCIALE AND n.BENEFICIAIRE_PAIEMENT_ID = :nouveau "
                               "WHERE a.BENEFICIAIRE_PAIEMENT_ID = :ancien ORDER BY a.RAISON_SOCIALE, "
                               "a.DESTINATAIRE_PAIEMENT_ID"),
                v);
            for (doublons->First(); !doublons->Eof(); doublons->Next()) {
                // The same parameter names as above, but here they hold payee identifiers, not
                // beneficiary ones.
                const db::NamedValues p{{QStringLiteral("ancien"), doublons->Fields(0).AsLargeInt()},
                                        {QStringLiteral("nouveau"), doublons->Fields(1).AsLargeInt()}};
                db::Run(c, QStringLiteral("UPDATE PAIEMENTS_MANUELS SET DESTINATAIRE_PAIEMENT_ID = :nouveau WHERE "
                                          "DESTINATAIRE_PAIEMENT_ID = :ancien"),
                        p);
                db::Run(c, QStringLiteral("UPDATE LIGNES_PAIEMENTS SET DESTINATAIRE_PAIEMENT_ID = :nouveau WHERE "
                                          "DESTINATAIRE_PAIEMENT_ID = :ancien"),
                        p);
                // In the example, the payments and lines of payee 7 now point to 3, so 7 can go.
                // Only the first parameter is passed, as the statement names no other.
                db::Run(c, QStringLiteral("DELETE FROM DESTINATAIRES_PAIEMENTS WHERE DESTINATAIRE_PAIEMENT_ID = :ancien"),
                        {p[0]});
            }
            // Takes over the payees that had no namesake at the target; those with one are already
            // gone, so no name is doubled by the move.
            db::Run(c, QStringLiteral("UPDATE DESTINATAIRES_PAIEMENTS SET BENEFICIAIRE_PAIEMENT_ID = :nouveau WHERE "
                                      "BENEFICIAIRE_PAIEMENT_ID = :ancien"),
                    v);
            // Comes last, once payments and payees no longer refer to the candidate.
            db::Run(c, QStringLiteral("DELETE FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = :ancien"),
                    {v[0]});
        }
    }
}

namespace {

// The receiver of a document: its payee when the mandate names one, else its supplier.
void receveur(db::Query& q, QString& nom, QString& rib, QString& domi, QString& type) {
    // The payee's name alone decides: when it is blank, the name, RIB and bank name are all taken
    // from the supplier, even if a payee RIB is present. The three are never mixed between the
    // two.
    if (!texte(q, "FTRSOC").trimmed().isEmpty()) {
        nom = texte(q, "FTRSOC");
        rib = rtrim(texte(q, "FTRIB"));
        domi = texte(q, "FTDOMI");
        type = QStringLiteral("D");
    } else {
        nom = texte(q, "FGRSOC");
        rib = rtrim(texte(q, "FGRIB"));
        domi = texte(q, "FGDOMI");
        type = QStringLiteral("B");
    }
}

// A blank or null flag counts as "N", so the line always gets a value.
QString differer(db::Query& q) {
    const QString d = rtrim(texte(q, "PAIEMENT_A_DIFFERER"));
    return d.isEmpty() ? QStringLiteral("N") : d;
}

// mandats and reconstitutions read some columns by number: 0 the identifier, 4 the amount, 14 the
// payment account, 15 the liaison account, 16 the reference account. A new column has to go at the
// end, as reconstitutions does with CPT_LIA_ID.
const QString kColonnesDocument = QStringLiteral(
    "SELECT DISTINCT o.OPERATION_BUDGETAIRE_ID, o.ECRCOD, o.FGNUM, o.ETSNUM, o.MONTANT, o.FTRSOC, o.FTRIB, "
    "o.FTDOMI, o.FGRSOC, o.FGRIB, o.FGDOMI, o.TRREF, o.MODPAI, o.PAIEMENT_A_DIFFERER, o.COMPTE_PAIEMENT_ID, "
    "o.COMPTE_LIAISON_ID, cp.COMPTE_REFERENCE_ID, o.BORD, o.C543");

}  // namespace

// One payment of one line per mandate.
void TdmAssistRecepPaiements::mandats(const QString& etablissement, int etabId) {
    // Reads all the mandates into memory, has ecrirePaiements write their payments, then marks the
    // documents with the identifiers obtained. A null liaison account cannot occur here, because
    // the test on its establishment would not hold.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               kColonnesDocument + kDocuments + kEligible + QStringLiteral(" AND ") + kMandat +
                                   QStringLiteral(" AND cl.ETABLISSEMENT_ID = :e ORDER BY o.OPERATION_BUDGETAIRE_ID"),
                               {{QStringLiteral("e"), etablissement}});
    std::vector<Ligne> lignes;
    // Runs parallel to lignes: entry k of one belongs to entry k of the other, so both must be
    // filled in the same turn and neither sorted.
    std::vector<std::pair<long long, long long>> documents;  // each payment's mandate and liaison account
    for (q->First(); !q->Eof(); q->Next()) {
        Ligne l;
        l.fgnum = texte(*q, "FGNUM");
        l.etsnum = texte(*q, "ETSNUM");
        receveur(*q, l.nom, l.rib, l.domiciliation, l.type);
        // Stays false for an account without reference account. Otherwise the answer is kept in
        // pmtd_ for the whole run, so the function is asked of the database once per reference
        // account and not once per mandate.
        bool pmtd = false;
        if (!q->Fields(16).IsNull()) {
            const std::int64_t reference = q->Fields(16).AsLargeInt();
            const auto connu = pmtd_.find(reference);
            pmtd = connu != pmtd_.end() ? connu->second
                                        : (pmtd_[reference] = TypeComptePaiement(reference, QStringLiteral("PMTD")));
        }
        // Replaces the type receveur chose, so no payee is looked up for such a line. Payee ALPHA
        // on a 'PMTD' account gives "O" and "D"; the same payee on another account gives "N" and
        // "O"; a supplier paid directly on a 'PMTD' account gives "O" and "B".
        if (!pmtd || estDiversCreanciers(l.nom)) {
            l.reglement = QStringLiteral("N");
            l.type = QStringLiteral("O");
        } else {
            l.reglement = QStringLiteral("O");
        }
        l.montant = q->Fields(4).AsCurrency();
        l.reference = texte(*q, "TRREF");
        l.compte = q->Fields(14).AsLargeInt();
        l.differer = differer(*q);
        lignes.push_back(std::move(l));
        documents.emplace_back(q->Fields(0).AsLargeInt(), q->Fields(15).AsLargeInt());
    }
    // Everything needed has been copied into the two lists, so the read is closed before the
    // writing starts.
    q.reset();
    if (lignes.empty()) return;
    ecrirePaiements(etablissement, etabId, lignes);
    // Each row holds the mandate, the payment ecrirePaiements has just put in the line, and the
    // liaison account to record on the document.
    db::JsonRows marques;
    for (std::size_t k = 0; k < lignes.size(); ++k)
        marques.Add({documents[k].first, static_cast<long long>(lignes[k].paiement), documents[k].second});
    try {
        // The test on PAIEMENT_ID is repeated at the moment of writing. With three mandates read
        // and one taken meanwhile, two rows are changed instead of three; the exception then ends
        // the run before its commit, so the payments just inserted are not kept.
        const auto n = db::Run(dm_.MyConnection(),
                               QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES o JOIN JSON_TABLE(:m, '$[*]' COLUMNS (ID BIGINT "
                                              "PATH '$[0]', P BIGINT PATH '$[1]', L BIGINT PATH '$[2]')) J ON "
                                              "o.OPERATION_BUDGETAIRE_ID = J.ID SET o.PAIEMENT_ID = J.P, "
                                              "o.COMPTE_LIAISON_PAIEMENT_ID = J.L WHERE o.PAIEMENT_ID IS NULL"),
                               {{QStringLiteral("m"), marques.Text()}});
        // Another user received one of them since this run read it.
        if (static_cast<std::size_t>(n) != documents.size()) throw EConcurrence();
    } catch (const db::DbError& e) {
        dm_.Log('I', L("LEDRIN : mise à jour dans la table OPERATIONS_BUDGETAIRES impossible.") +
                         QStringLiteral(" ") + e.text(),
                QStringLiteral("TdmAssistRecepPaiements.MajMandat"));
        throw;
    }
}

// One payment per slip of replenishments of a cash-office account of the establishment (its own
// documents and those of the annexes it supports), on its default treasury account.
void TdmAssistRecepPaiements::reconstitutions(const QString& etablissement, int etabId) {
    // The account ca is found by the slip's C543 within the establishment and becomes the liaison
    // account; a document whose C543 matches no account there is not returned. The loop below
    // depends on the sort by C543 and BORD.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        kColonnesDocument + QStringLiteral(", ca.COMPTE_CG_ID AS CPT_LIA_ID") + kSourceDocuments +
            QStringLiteral(" JOIN COMPTES_CG ca ON ca.NUMERO = o.C543 AND ca.ETABLISSEMENT_ID = :e WHERE ") + kEligible +
            QStringLiteral(" AND ") + kReconstitution +
            QStringLiteral(" AND (o.ETSNUM = :e OR o.ETSNUM IN (SELECT s.SACD_ID FROM SACD_SANS_PJ s WHERE "
                           "s.ETABLISSEMENT_ID = :e)) ORDER BY o.C543, o.BORD, o.OPERATION_BUDGETAIRE_ID"),
        {{QStringLiteral("e"), etablissement}});
    // Leaves before the default account is looked up, which only matters when there is a slip to
    // pay.
    if (q->IsEmpty()) return;
    const std::int64_t compte = CompteParDefautPMECR(etablissement);
    std::vector<Ligne> lignes;
    // Parallel to lignes: entry k lists the documents whose sum is the amount of payment k. It is
    // used again when they are marked.
    std::vector<std::vector<std::int64_t>> operations;  // the slip's rows each payment pays
    q->First();
    while (!q->Eof()) {
        // The inner loop runs past the slip, so its first row is remembered in order to come back
        // for the supplier, the receiver and the deferral flag.
        const int premiere = q->RecNo();
        const QString c543 = texte(*q, "C543"), bord = texte(*q, "BORD");
        Currency somme;
        std::vector<std::int64_t> ops;
        // Adds up the rows while account and slip stay the same. With rows 1 and 2 on slip 12
        // (40.00 and 60.00) and row 3 on slip 13, the sum is 100.00, premiere is 1 and the query
        // stops on row 3.
        for (; !q->Eof() && texte(*q, "C543") == c543 && texte(*q, "BORD") == bord; q->Next()) {
            somme += q->Fields(4).AsCurrency();
            ops.push_back(q->Fields(0).AsLargeInt());
        }
        // Noted before the query is moved back, because after SetRecNo it is no longer at its end
        // and the loop could not tell that this was the last slip.
        const bool fin = q->Eof();
        const int suivante = q->RecNo();
        q->SetRecNo(premiere);
        Ligne l;
        l.fgnum = texte(*q, "FGNUM");
        l.etsnum = texte(*q, "ETSNUM");
        receveur(*q, l.nom, l.rib, l.domiciliation, l.type);
        l.reglement = estDiversCreanciers(l.nom) ? QStringLiteral("N") : QStringLiteral("O");
        // Set after receveur and in place of its type, so that a slip's line never has a payee
        // looked up, even when the first document names one.
        l.type = QStringLiteral("B");
        l.montant = somme;
        l.bord = bord;
        l.c543 = c543;
        l.reference = kReferenceReconstitution + rtrim(bord);
        l.liaison = q->FieldByName(QStringLiteral("CPT_LIA_ID")).AsLargeInt();
        l.compte = compte;
        l.differer = differer(*q);
        lignes.push_back(std::move(l));
        operations.push_back(std::move(ops));
        if (fin) break;
        // Returns to the first row of the next slip, row 3 in the example; without it the same
        // slip would be read for ever.
        q->SetRecNo(suivante);
    }
    q.reset();
    ecrirePaiements(etablissement, etabId, lignes);
    // Each slip's rows marked by one statement.
    for (std::size_t k = 0; k < lignes.size(); ++k) {
        try {
            // Exactly the rows summed: one another user received since this run read them leaves the
            // payment's amount wrong, and the whole reception is refused.
            db::NamedValues v{{QStringLiteral("p"), static_cast<long long>(lignes[k].paiement)},
                              {QStringLiteral("l"), static_cast<long long>(lignes[k].liaison)}};
            // Adds the identifiers as bound values to v, so it must run before the statement that
            // uses v. The list names the summed rows themselves, not the slip, so a document added
            // to the slip since the read is not marked without having been paid.
            const QString parmi = db::InCondition(QStringLiteral("OPERATION_BUDGETAIRE_ID"), QStringLiteral("o"),
                                                  operations[k], v);
            const auto n = db::Run(dm_.MyConnection(),
                    QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET PAIEMENT_ID = :p, COMPTE_LIAISON_PAIEMENT_ID = :l "
                                   "WHERE ") + parmi +
                        QStringLiteral(" AND ECRCOD = 'RG' AND RECONSTITUTION_AVANCE = 'O' AND PAIEMENT_ID IS NULL AND "
                                       "ETAT_ECRITURE = 'OK' AND DATE_VALIDATION IS NOT NULL"),
                    v);
            // The update tests again that each row is still unpaid and eligible. If a slip of
            // three rows gives only two, the amount no longer matches its documents and the run
            // stops uncommitted.
            if (static_cast<std::size_t>(n) != operations[k].size()) throw EConcurrence();
        } catch (const db::DbError& e) {
            dm_.Log('I', L("LEDRIN : mise à jour dans la table OPERATIONS_BUDGETAIRES impossible.") +
                             QStringLiteral(" ") + e.text(),
                    QStringLiteral("TdmAssistRecepPaiements.MajDepReg"));
            throw;
        }
    }
}

// The payments of these lines, each with its one line, written as sets: the beneficiaries of the
// suppliers not met yet in the run and the payees named read in one statement each, the identifiers
// drawn as one block (each payment's, then its line's), then the payments, their budget rows and their
// lines in one insert each. A supplier without beneficiary in the establishment gives -1, which the key
// refuses, naming the first such supplier.
void TdmAssistRecepPaiements::ecrirePaiements(const QString& etablissement, int etabId, std::vector<Ligne>& lignes) {
    if (lignes.empty()) return;
    db::Connection& c = dm_.MyConnection();
    // The establishment is part of the key because each one has its own beneficiary for the same
    // supplier number, and the cache outlives the call.
    const auto cle = [&](const Ligne& l) { return etablissement + QLatin1Char('/') + l.fgnum; };
    {
        db::JsonRows inconnus;
        std::vector<QString> cles;
        // Collects each supplier once: those already in the cache from an earlier call of the run
        // are left out, and so are repeats within these lines. The index sent with the number is
        // its position in cles.
        for (const Ligne& l : lignes)
            if (!beneficiaires_.count(cle(l)) && std::find(cles.begin(), cles.end(), cle(l)) == cles.end()) {
                inconnus.Add({static_cast<long long>(cles.size()), l.fgnum});
                cles.push_back(cle(l));
            }
        if (!inconnus.Empty()) {
            // Set to -1 first, so that a supplier for which the query gives null is remembered as
            // missing and not asked for again in this run.
            for (const QString& k : cles) beneficiaires_[k] = -1;
            auto q = db::OpenStatement(c, QStringLiteral(
                "SELECT J.K, (SELECT MIN(b.BENEFICIAIRE_PAIEMENT_ID) FROM BENEFICIAIRES_PAIEMENTS b WHERE b.NUMERO = J.N "
                "AND b.ETABLISSEMENT_ID = :e) FROM JSON_TABLE(:n, '$[*]' COLUMNS (K INT PATH '$[0]', N VARCHAR(4000) "
                "PATH '$[1]')) J"), {{QStringLiteral("n"), inconnus.Text()}, {QStringLiteral("e"), etablissement}});
            for (q->First(); !q->Eof(); q->Next())
                if (!q->Fields(1).IsNull())
                    beneficiaires_[cles[static_cast<std::size_t>(q->Fields(0).AsInteger())]] = q->Fields(1).AsLargeInt();
        }
    }
    // The last line's supplier is only the fallback when all have a beneficiary; the loop below
    // replaces it with the first one that has none.
    fournisseurEnCours_ = lignes.back().fgnum;
    for (Ligne& l : lignes) l.beneficiaire = beneficiaires_[cle(l)];
    // Only notes the name for the messages and does not stop: the refusal itself comes from the
    // insert into PAIEMENTS_ORDO.
    for (const Ligne& l : lignes)
        if (l.beneficiaire <= 0) {
            fournisseurEnCours_ = l.fgnum;
            break;
        }
    // The payee of each line paid to a payee: the first of its name among its beneficiary's.
    std::vector<std::int64_t> destinataires(lignes.size(), -1);
    {
        // Only the lines of type "D" are sent, each with its index in lignes. The name is searched
        // within the line's own beneficiary, since two suppliers may have payees of the same name.
        db::JsonRows nommes;
        for (std::size_t k = 0; k < lignes.size(); ++k)
            if (lignes[k].type == QLatin1String("D"))
                nommes.Add({static_cast<long long>(k), static_cast<long long>(lignes[k].beneficiaire), lignes[k].nom});
        if (!nommes.Empty()) {
            auto q = db::OpenStatement(c, QStringLiteral(
                "SELECT J.K, (SELECT MIN(d.DESTINATAIRE_PAIEMENT_ID) FROM DESTINATAIRES_PAIEMENTS d WHERE "
                "d.BENEFICIAIRE_PAIEMENT_ID = J.B AND d.RAISON_SOCIALE = J.N) FROM JSON_TABLE(:d, '$[*]' COLUMNS "
                "(K INT PATH '$[0]', B BIGINT PATH '$[1]', N VARCHAR(4000) PATH '$[2]')) J"),
                {{QStringLiteral("d"), nommes.Text()}});
            // A payee that is not found leaves -1 at its index, and that -1 is what the line is
            // given; lines of another type get a null instead.
            for (q->First(); !q->Eof(); q->Next())
                if (!q->Fields(1).IsNull())
                    destinataires[static_cast<std::size_t>(q->Fields(0).AsInteger())] = q->Fields(1).AsLargeInt();
        }
    }
    const auto ids = NouveauxIdentifiants(dm_, 2 * static_cast<int>(lignes.size()));
    db::JsonRows paiements, ordo, rangs;
    for (std::size_t k = 0; k < lignes.size(); ++k) {
        Ligne& l = lignes[k];
        // Written into the caller's own vector: this is how mandats and reconstitutions learn
        // which payment to set on their documents.
        l.paiement = ids[2 * k];
        paiements.Add({static_cast<long long>(l.paiement)});
        ordo.Add({static_cast<long long>(l.paiement), static_cast<long long>(l.beneficiaire)});
        // The values must keep the order of the paths '$[0]' to '$[10]' in the insert of the lines
        // below.
        rangs.Add({static_cast<long long>(ids[2 * k + 1]), static_cast<long long>(l.compte),
                   static_cast<long long>(l.paiement), l.montant, l.reference, l.differer, l.reglement, l.type, l.rib,
                   l.domiciliation,
                   l.type == QLatin1String("D") ? db::Value(static_cast<long long>(destinataires[k])) : db::Value()});
    }
    try {
        // Comes before the other two inserts, whose rows refer to these payments by identifier.
        // Each payment made by the reception gets ORIGINE_ID 'I'.
        db::Run(c, QStringLiteral("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, ETAB_ID) SELECT J.ID, "
                                  ":e, 'I', :n FROM JSON_TABLE(:p, '$[*]' COLUMNS (ID BIGINT PATH '$[0]')) J"),
                {{QStringLiteral("p"), paiements.Text()}, {QStringLiteral("e"), etablissement},
                 {QStringLiteral("n"), etabId}});
    } catch (const db::DbError& e) {
        dm_.Log('I', L("LEDRIN : insertion dans la table PAIEMENTS impossible.") + QStringLiteral(" ") + e.text(),
                QStringLiteral("TdmAssistRecepPaiements.InsertPaiement"));
        throw;
    }
    try {
        // The supplier without beneficiary shows here: its row carries -1, the key refuses the
        // whole statement, and the log names the number noted above.
        db::Run(c, QStringLiteral("INSERT INTO PAIEMENTS_ORDO (PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID) SELECT J.P, J.B FROM "
                                  "JSON_TABLE(:o, '$[*]' COLUMNS (P BIGINT PATH '$[0]', B BIGINT PATH '$[1]')) J"),
                {{QStringLiteral("o"), ordo.Text()}});
    } catch (const db::DbError& e) {
        dm_.Log('I',
                L("LEDRIN : insertion dans la table PAIEMENTS_ORDO impossible. Fournisseur ") + fournisseurEnCours_ +
                    L(" non réceptionné") + QStringLiteral(" ") + e.text(),
                QStringLiteral("TdmAssistRecepPaiements.InsertPaiementOrdo"));
        throw;
    }
    try {
        // Each line is tied to its payment by the identifier in the same row, so the order in
        // which the rows are inserted does not matter.
        db::Run(c, QStringLiteral(
            "INSERT INTO LIGNES_PAIEMENTS (LIGNE_PAIEMENT_ID, COMPTE_CG_ID, PAIEMENT_ID, MONTANT, REFERENCE, DIFFERER, "
            "REGLEMENT, TYPE_DESTINATAIRE_ID, RIB, DOMICILIATION, DESTINATAIRE_PAIEMENT_ID) SELECT J.ID, J.C, J.P, J.M, "
            "J.REF, J.DIFF, J.REGL, J.TYPE, J.RIB, J.DOMI, J.DEST FROM JSON_TABLE(:l, '$[*]' COLUMNS (ID BIGINT PATH '$[0]', "
            "C BIGINT PATH '$[1]', P BIGINT PATH '$[2]', M DECIMAL(30,4) PATH '$[3]', REF VARCHAR(4000) PATH '$[4]', "
            "DIFF VARCHAR(4000) PATH '$[5]', REGL VARCHAR(4000) PATH '$[6]', TYPE VARCHAR(4000) PATH '$[7]', "
            "RIB VARCHAR(4000) PATH '$[8]', DOMI VARCHAR(4000) PATH '$[9]', DEST BIGINT PATH '$[10]')) J"),
                {{QStringLiteral("l"), rangs.Text()}});
    } catch (const db::DbError& e) {
        dm_.Log('I', L("LEDRIN : insertion dans la table LIGNES_PAIEMENTS impossible.") + QStringLiteral(" ") + e.text(),
                QStringLiteral("TdmAssistRecepPaiements.InsertLignePaiement"));
        throw;
    }
}

// Gives the lowest identifier if several beneficiaries share the number and -1 if there is none.
// It does not use the run's cache, so regrouper sees the beneficiaries as beneficiaires has just
// left them.
std::int64_t TdmAssistRecepPaiements::getBeneficiaireId(const QString& numero, const QString& etablissement) {
    return db::ScalarInteger(dm_.MyConnection(),
                             QStringLiteral("SELECT BENEFICIAIRE_PAIEMENT_ID FROM BENEFICIAIRES_PAIEMENTS WHERE "
                                            "NUMERO = :n AND ETABLISSEMENT_ID = :e ORDER BY BENEFICIAIRE_PAIEMENT_ID "
                                            "LIMIT 1"),
                             {{QStringLiteral("n"), numero}, {QStringLiteral("e"), etablissement}}, -1);
}

// The name is the only link between a received payee and a stored one, so a payee whose name has
// changed is not found and destinataires creates a new one. Gives -1 when there is none, the
// lowest identifier when there are several.
std::int64_t TdmAssistRecepPaiements::getDestinataireId(std::int64_t beneficiaire, const QString& nom) {
    return db::ScalarInteger(dm_.MyConnection(),
                             QStringLiteral("SELECT DESTINATAIRE_PAIEMENT_ID FROM DESTINATAIRES_PAIEMENTS WHERE "
                                            "BENEFICIAIRE_PAIEMENT_ID = :b AND RAISON_SOCIALE = :n ORDER BY "
                                            "DESTINATAIRE_PAIEMENT_ID LIMIT 1"),
                             {{QStringLiteral("b"), static_cast<long long>(beneficiaire)}, {QStringLiteral("n"), nom}},
                             -1);
}

}  // namespace qor::ledrin::payments
