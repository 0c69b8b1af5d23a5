/*
 * Reads, computes, saves and prints an establishment's working capital. Lire loads the stored row
 * and takes a fingerprint of it; Enregistrer compares that fingerprint with the database inside
 * its transaction before writing, so a save has to follow a Lire on the same object. The two
 * withdrawal totals each come from one aggregate query, over the budget lines or over the pending
 * decision lines, and leave the held fields and the stored row alone. CreerEtat stands apart and
 * lays out the values it is handed.
 */
#include "pilvo/budget_decisions/working_capital.h"

#include <QFont>

#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/exceptions.h"
#include "framework/transaction_guard.h"
#include "pilvo/budget_decisions/decision_model.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::pilvo::budget_decisions {

namespace {

// Shared joins for queries that already name IMPUTATIONS as I. The service joins are inner, so a
// budget line without a service drops out, while domain, activity and account are optional and
// read as NULL when absent. A test on a NULL code is not true, so such a line falls to the ELSE 0
// of the sums.
const QString kLigne = QStringLiteral(
    "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID JOIN SERVICES_REFERENCES SR ON "
    "SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID LEFT JOIN DOMAINES DO ON DO.DOMAINE_ID = I.DOMAINE_ID "
    "LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID LEFT JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
    "LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID ");
const QString kNonCashD = QStringLiteral(
    "DO.CODE = 'OP-SPE' AND (A.CODE LIKE '0AMOR%' OR A.CODE LIKE '0PROV%' OR A.CODE LIKE '0SINV%')");
// The outer parentheses keep the OR list whole when a caller puts AND before it; without them a
// '776' account would count whatever its side or service.
const QString kNonCashR = QStringLiteral(
    "(CR.NUMERO LIKE '775%' OR CR.NUMERO LIKE '776%' OR CR.NUMERO LIKE '777%' OR CR.NUMERO LIKE '78%')");
const QString kSubventions = QStringLiteral(
    "(CR.NUMERO LIKE '102%' OR CR.NUMERO LIKE '103%' OR LEFT(CR.NUMERO, 3) BETWEEN '131' AND '138')");

// A negative need means the working capital would grow, so there is nothing to withdraw and the
// result is 0.
Currency positif(Currency c) { return c < Currency() ? Currency() : c; }

}  // namespace

TdmFondsRoulement::TdmFondsRoulement(TdmMain& dm, const SessionContext& session) : dm_(dm), session_(session) {}

bool TdmFondsRoulement::Lire() {
    auto q = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT FOND_ID, PRELEV_AUTORISE, COMPTE_FINANCIER FROM FONDS_ROULEMENT WHERE "
                                              "ETABLISSEMENT_ID = :ETAB"),
                               {{"ETAB", session_.etablissementId}});
    // The old fingerprint goes first: if no row is found, its absence is what tells Enregistrer
    // that it may insert.
    empreinte_.Oublier();
    lu_ = true;
    if (q->IsEmpty()) {
        // Existe takes a negative id as no row, so the id of an earlier read must not survive.
        fondId_ = -1;
        compteFinancier_ = prelevAutorise_ = Currency();
        return false;
    }
    // The fingerprint covers both amounts as well as the key, so another workstation's change to
    // either one is noticed at the save.
    empreinte_.Charger(connexion(),
                       {{QStringLiteral("SELECT FOND_ID, ETABLISSEMENT_ID, PRELEV_AUTORISE, COMPTE_FINANCIER FROM "
                                        "FONDS_ROULEMENT WHERE ETABLISSEMENT_ID = :ETAB ORDER BY FOND_ID"),
                         {{"ETAB", session_.etablissementId}}}});
    fondId_ = q->Fields(0).AsLargeInt();
    prelevAutorise_ = q->Fields(1).AsCurrency();
    compteFinancier_ = q->Fields(2).AsCurrency();
    return true;
}

Currency TdmFondsRoulement::PrelevementsAutorises() {
    // Every total in one pass over the establishment's budget lines.
    auto q = db::OpenStatement(
        connexion(),
        QStringLiteral("SELECT SUM(CASE WHEN SR.TYPE_SERVICE <> 'Z' AND S.UTILISATION = 'R' THEN I.BUDGETISE ELSE 0 END), "
                       "SUM(CASE WHEN SR.TYPE_SERVICE <> 'Z' AND S.UTILISATION = 'D' THEN I.BUDGETISE ELSE 0 END), "
                       "SUM(CASE WHEN S.UTILISATION = 'D' AND SR.TYPE_SERVICE IN ('G', 'S') AND ") +
            kNonCashD + QStringLiteral(" THEN I.BUDGETISE ELSE 0 END) - SUM(CASE WHEN S.UTILISATION = 'R' AND ") + kNonCashR +
            QStringLiteral(" THEN I.BUDGETISE ELSE 0 END), "
                           "SUM(CASE WHEN SR.TYPE_SERVICE = 'Z' AND S.UTILISATION = 'D' THEN I.BUDGETISE ELSE 0 END), "
                           "SUM(CASE WHEN SR.TYPE_SERVICE = 'Z' AND S.UTILISATION = 'R' AND ") +
            kSubventions + QStringLiteral(" THEN I.BUDGETISE ELSE 0 END) FROM IMPUTATIONS I ") + kLigne +
            QStringLiteral("WHERE SR.ETABLISSEMENT_ID = :ETAB"),
        {{"ETAB", session_.etablissementId}});
    // An aggregate without GROUP BY gives one row even when no line matches, but its sums are then
    // NULL; those read as 0.
    auto v = [&](int i) { return q->IsEmpty() || q->Fields(i).IsNull() ? Currency() : q->Fields(i).AsCurrency(); };
    // The order must follow the SELECT: revenue and expense outside type Z, non-cash expense less
    // non-cash revenue, expense of type Z, then its revenue on the kSubventions accounts.
    const Currency r1 = v(0), d1 = v(1), a = v(2), d3 = v(3), r4 = v(4);
    // Capital need less what the operating side brings: with r1 1000, d1 950, a 30, d3 200 and r4
    // 50, it is 150 - 50 - 30 = 70. With d3 at 100 it would be -30, and positif gives 0.
    return positif((d3 - r4) - (r1 - d1) - a);
}

Currency TdmFondsRoulement::PrelevementPropose() {
    // A line of SENS 'R' counts as it stands. Any other takes its sign from the operation code, so
    // 500 under 'M' gives -500, and a line whose operation has no code gives 0.
    const QString variation = QStringLiteral(
        "(CASE WHEN L.SENS = 'R' THEN L.MONTANT WHEN CO.EMETTEUR_PLUS_MOINS = 'P' THEN L.MONTANT "
        "WHEN CO.EMETTEUR_PLUS_MOINS = 'M' THEN -L.MONTANT ELSE 0 END)");
    auto somme = [&](const QString& condition) {
        return QStringLiteral("SUM(CASE WHEN ") + condition + QStringLiteral(" THEN ") + variation +
               QStringLiteral(" ELSE 0 END)");
    };
    // Expense lines count only on a budget line with a domain and an activity.
    const QString d = QStringLiteral("S.UTILISATION = 'D' AND I.DOMAINE_ID IS NOT NULL AND I.ACTIVITE_ID IS NOT NULL");
    const QString r = QStringLiteral("S.UTILISATION = 'R'");
    auto q = db::OpenStatement(
        connexion(),
        QStringLiteral("SELECT COUNT(*), ") + somme(QStringLiteral("SR.TYPE_SERVICE <> 'Z' AND ") + r) + QStringLiteral(", ") +
            somme(QStringLiteral("SR.TYPE_SERVICE <> 'Z' AND ") + d) + QStringLiteral(", ") +
            somme(QStringLiteral("SR.TYPE_SERVICE <> 'Z' AND ") + d + QStringLiteral(" AND ") + kNonCashD) +
            QStringLiteral(", ") + somme(QStringLiteral("SR.TYPE_SERVICE <> 'Z' AND ") + r + QStringLiteral(" AND ") + kNonCashR) +
            QStringLiteral(", ") + somme(QStringLiteral("SR.TYPE_SERVICE = 'Z' AND ") + d) + QStringLiteral(", ") +
            somme(QStringLiteral("SR.TYPE_SERVICE = 'Z' AND ") + r + QStringLiteral(" AND ") + kSubventions) +
            QStringLiteral(" FROM LIGNES_OPERATIONS L JOIN OPERATIONS_DBM OD ON OD.OPERATION_ID = L.OPERATION_ID "
                           "LEFT JOIN DBM DB ON DB.DBM_ID = OD.DBM_ID "
                           "LEFT JOIN CODES_OPERATIONS CO ON CO.CODE_OPERATION_ID = OD.CODE_OPERATION_ID "
                           "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = L.IMPUTATION_ID ") +
            kLigne + QStringLiteral("WHERE SR.ETABLISSEMENT_ID = :ETAB AND ") +
            LigneNonAppliquee(QStringLiteral("OD"), QStringLiteral("DB")) +
            QStringLiteral(" AND (S.UTILISATION = 'R' OR (I.DOMAINE_ID IS NOT NULL AND I.ACTIVITE_ID IS NOT NULL))"),
        {{"ETAB", session_.etablissementId}});
    // COUNT(*) sees only the lines the WHERE lets through. With none, the sums would all be NULL
    // and are not read.
    if (q->IsEmpty() || q->Fields(0).AsInteger() == 0) return Currency();
    auto v = [&](int i) { return q->Fields(i).IsNull() ? Currency() : q->Fields(i).AsCurrency(); };
    const Currency r1 = v(1), d1 = v(2), d2 = v(3), r2 = v(4), d3 = v(5), r3 = v(6);
    // Same reasoning as in PrelevementsAutorises, on changes instead of totals: 300 more of
    // capital expense, 100 more of grants and 40 more of operating revenue propose (300 - 100) -
    // 40 = 160.
    return positif((d3 - r3) - ((r1 - d1) + d2 - r2));
}

bool TdmFondsRoulement::Enregistrer(Currency compteFinancier, Currency prelevAutorise) {
    // The second try exists for the duplicate key alone, as every other outcome leaves the loop at
    // once; a duplicate key again on that try falls through to the warning below.
    for (int essai = 0; essai < 2; ++essai) {
        try {
            // The guard lives in the try block, so it is gone before a handler runs and the
            // message boxes open outside its scope.
            TransactionGuard t(dm_);
            if (sonde_) sonde_();
            // The row as it was read, compared under lock: another workstation's save since then
            // is not overwritten unseen. Read with no row, the save creates it (or updates the one
            // another user created meanwhile); never read, it has nothing to go by and is refused.
            if (!lu_ || empreinte_.Chargee()) empreinte_.Verifier(connexion(), EConcurrence::Texte());
            // Read again under the lock: another user may have created the row since the opening.
            auto q = db::OpenStatement(connexion(),
                                       QStringLiteral("SELECT FOND_ID FROM FONDS_ROULEMENT WHERE ETABLISSEMENT_ID = :ETAB "
                                                      "FOR UPDATE"),
                                       {{"ETAB", session_.etablissementId}});
            // Decided on this locked read and not on fondId_, which dates from the last Lire.
            if (q->IsEmpty()) {
                fondId_ = dm_.GetNewId();
                db::Run(connexion(),
                        QStringLiteral("INSERT INTO FONDS_ROULEMENT (FOND_ID, ETABLISSEMENT_ID, PRELEV_AUTORISE, "
                                       "COMPTE_FINANCIER) VALUES (:ID, :ETAB, :PRELEV, :COMPTE)"),
                        {{"ID", static_cast<long long>(fondId_)},
                         {"ETAB", session_.etablissementId},
                         {"PRELEV", prelevAutorise},
                         {"COMPTE", compteFinancier}});
            } else {
                fondId_ = q->Fields(0).AsLargeInt();
                db::Run(connexion(),
                        QStringLiteral("UPDATE FONDS_ROULEMENT SET PRELEV_AUTORISE = :PRELEV, COMPTE_FINANCIER = :COMPTE "
                                       "WHERE ETABLISSEMENT_ID = :ETAB AND FOND_ID = :ID"),
                        {{"ID", static_cast<long long>(fondId_)},
                         {"ETAB", session_.etablissementId},
                         {"PRELEV", prelevAutorise},
                         {"COMPTE", compteFinancier}});
            }
            t.Commit();
            // Comes after the commit, so that the held values and the fingerprint are those of the
            // row just written and the same object can save again.
            Lire();
            return true;
        } catch (const db::DbDuplicateKey&) {
            continue;  // inserted by another user meanwhile: updated on the second try
        } catch (const EConcurrence&) {
            // Another workstation saved the row meanwhile: its values are not overwritten unseen.
            MessageDlgQOR(EConcurrence::Texte(), mtWarning, mbOKOnly, 0);
            Lire();
            return false;
        } catch (const EEnregistrementModifie& e) {
            MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
            Lire();
            return false;
        } catch (const std::exception&) {
            break;
        }
    }
    MessageDlgQOR(fondId_ < 0 ? QStringLiteral("Impossible de créer le fonds de roulement")
                              : QStringLiteral("Impossible de mettre à jour le fonds de roulement"),
                  mtWarning, mbOKOnly, 0);
    return false;
}

std::unique_ptr<report::Report> TdmFondsRoulement::CreerEtat(const TFondsRoulement& f, const TEntetePage& entete) {
    // The detail fields find their values by these column names, and the one row must follow their
    // order.
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("COMPTE"), QStringLiteral("PRELEV"), QStringLiteral("PROPOSE"), QStringLiteral("ESTIME")});
    source->addRow({MontantToStr(f.compteFinancier), MontantToStr(f.prelevAutorise), MontantToStr(f.prelevPropose),
                    MontantToStr(f.estime())});
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu/Impression du fonds de roulement "));
    r->setDocumentName(QStringLiteral("Fonds de roulement"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    QFont police = r->defaultFont();  // the report font, the same on every workstation
    police.setPointSizeF(9);
    r->setDefaultFont(police);
    r->setDataSource(std::move(source));
    AjouterEntetePage(*r, entete, QStringLiteral("Fonds de roulement saisi"), QStringLiteral("Exercice "),
                      TStyleEntete::AcademieDe);
    report::Band& titres = r->addBand(report::BandKind::ColumnHeader);
    titres.setHeight(10);
    const char* libelles[] = {"Montant au dernier compte financier", "Prélèvements déjà autorisés", "Prélèvement proposé",
                              "Fonds de roulement estimé"};
    const char* champs[] = {"COMPTE", "PRELEV", "PROPOSE", "ESTIME"};
    report::Band& detail = r->addBand(report::BandKind::Detail);
    detail.setHeight(6);
    // Four columns across the landscape body (277 mm), each as wide as the longest heading in bold.
    const double x0 = 2, pas = 69, largeur = 67;
    // One pass places the heading and the field of a column at the same x, which is why libelles
    // and champs share one order. The last column starts at 2 + 3 * 69 = 209 and ends at 276,
    // inside the 277 mm.
    for (int i = 0; i < 4; ++i) {
        auto& t = titres.addMemo(QString::fromUtf8(libelles[i]), QRectF(x0 + i * pas, 1, largeur, 8));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        detail.addField(QString::fromLatin1(champs[i]), QRectF(x0 + i * pas, 1, largeur, 5))
            .setAlignment(Qt::AlignRight | Qt::AlignTop);
    }
    return r;
}

}  // namespace qor::pilvo::budget_decisions
