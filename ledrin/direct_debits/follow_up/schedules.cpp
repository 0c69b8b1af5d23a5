/*
 * Checks that an establishment's direct debit schedules can be issued, computes them per debtor,
 * and records on the debtors what was printed. The checks only read and answer with a message or a
 * flag. The schedules are then loaded and passed to the printing step, which updates the debtors
 * once the display callback has accepted the report. The recorded amount closes the loop: a later
 * load restricted to changes compares it with the newly computed one. Loading and recording share
 * the same base query, so both apply the same tariffs to the same due dates.
 */
#include "ledrin/direct_debits/follow_up/schedules.h"

#include <QStringList>
#include <map>

#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "platform/db/statement.h"

namespace qor::ledrin::direct_debits::follow_up {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
QString texte(db::Dataset& q, const char* nom) {
    const auto& f = q.FieldByName(QString::fromLatin1(nom));
    return f.IsNull() ? QString() : f.AsString().trimmed();
}
// std::int64_t is long on some platforms and long long on others; the cast gives db::Value one
// known type on all of them.
db::Value I(std::int64_t v) { return db::Value(static_cast<long long>(v)); }

// Per debtor collected and due date not drawn, the sum of his pupils' tariffs.
const QString kLignes = QStringLiteral(
    "SELECT D.DEBITEUR_ID, EP.DATE_REGLEMENT, EP.AVANCE_AJUST, SUM(T.MONTANT) AS MONTANT FROM DEBITEURS D JOIN ELEVES EL ON "
    "EL.DEBITEUR_ID = D.DEBITEUR_ID JOIN ECHEANCES_PRELEVEMENTS EP ON EP.ETABLISSEMENT_ID = EL.ETABLISSEMENT_ID AND "
    "EP.DATE_LANCEMENT IS NULL JOIN TARIFS_PRELEVEMENTS T ON T.ETABLISSEMENT_ID = EL.ETABLISSEMENT_ID AND T.QUALITE_ELEVE_ID = "
    "EL.QUALITE_ELEVE_ID AND T.CATEGORIE_REVENU_ID = EL.CATEGORIE_REVENU_ID WHERE D.ETABLISSEMENT_ID = :e AND "
    "UPPER(D.OK_POUR_PRELEVER) = 'O' ");

}  // namespace

TdmAssistEcheanciers::TdmAssistEcheanciers(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

// Counts every due date of the establishment, including those already launched.
int TdmAssistEcheanciers::NombreEcheances(const QString& etablissement) {
    return static_cast<int>(db::ScalarInteger(dm_.MyConnection(),
                                              QStringLiteral("SELECT COUNT(*) FROM ECHEANCES_PRELEVEMENTS WHERE ETABLISSEMENT_ID = :e"),
                                              {{QStringLiteral("e"), etablissement}}));
}

// Returns the first problem found as a message to show, or an empty string when there is none. The
// order matters: without a due date there is no point in looking at the tariffs.
QString TdmAssistEcheanciers::ControlerEcheancier(const QString& etablissement) {
    const db::NamedValues e{{QStringLiteral("e"), etablissement}};
    if (!db::Exists(dm_.MyConnection(), QStringLiteral("SELECT 1 FROM ECHEANCES_PRELEVEMENTS WHERE ETABLISSEMENT_ID = :e"), e))
        return L("L'échéancier de l'établissement doit contenir au moins une échéance.");
    // One row per distinct quality and category among the pupils of debtors to collect, with the
    // number of matching tariffs. Pupils of quality '9' are ignored. The LEFT JOINs keep a pair
    // whose label is missing, and a null category equals no tariff, so it counts 0 and is
    // reported.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT DISTINCT Q.LIBELLE_LONG, C.LIBELLE, (SELECT COUNT(*) FROM TARIFS_PRELEVEMENTS T WHERE "
                       "T.ETABLISSEMENT_ID = EL.ETABLISSEMENT_ID AND T.QUALITE_ELEVE_ID = EL.QUALITE_ELEVE_ID AND "
                       "T.CATEGORIE_REVENU_ID = EL.CATEGORIE_REVENU_ID) AS TARIFS FROM ELEVES EL JOIN DEBITEURS D ON "
                       "D.DEBITEUR_ID = EL.DEBITEUR_ID LEFT JOIN QUALITES_ELEVES Q ON Q.QUALITE_ELEVE_ID = EL.QUALITE_ELEVE_ID "
                       "LEFT JOIN CATEGORIES_REVENUS C ON C.CATEGORIE_REVENU_ID = EL.CATEGORIE_REVENU_ID WHERE "
                       "EL.ETABLISSEMENT_ID = :e AND EL.QUALITE_ELEVE_ID <> '9' AND UPPER(D.OK_POUR_PRELEVER) = 'O' ORDER BY 1, 2"),
        e);
    if (q->IsEmpty()) return L("Aucun échéancier à éditer pour l'établissement.");
    QStringList manquants;
    for (q->First(); !q->Eof(); q->Next())
        if (q->FieldByName(QStringLiteral("TARIFS")).AsInteger() == 0)
            manquants << texte(*q, "LIBELLE_LONG") + QStringLiteral(" - ") + texte(*q, "LIBELLE");
    if (manquants.size() == 1)
        return L("La tarification de prélèvement est manquante pour la qualité et la catégorie suivante :") +
               QStringLiteral("\r\n\r\n- ") + manquants.front();
    if (manquants.size() > 1) {
        // The heading ends with a line break and each item starts with one, which leaves the same
        // blank line before the list as in the singular message.
        QString t = L("La tarification de prélèvement est manquante pour les qualités et catégories suivantes :\r\n");
        for (const QString& m : manquants) t += QStringLiteral("\r\n- ") + m;
        return t;
    }
    return QString();
}

// True as soon as one debtor to collect, with at least one pupil not of quality '9', comes to a
// total of zero. COALESCE turns a missing sum into 0, so a debtor without a matching tariff or due
// date counts too. Launched due dates are included here, while the schedules themselves leave them
// out.
bool TdmAssistEcheanciers::ControlerMontantsNuls(const QString& etablissement) {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM DEBITEURS D WHERE D.ETABLISSEMENT_ID = :e AND UPPER(D.OK_POUR_PRELEVER) = 'O' "
                                     "AND EXISTS (SELECT 1 FROM ELEVES EL WHERE EL.DEBITEUR_ID = D.DEBITEUR_ID AND "
                                     "EL.QUALITE_ELEVE_ID <> '9') AND COALESCE((SELECT SUM(T.MONTANT) FROM ELEVES EL JOIN "
                                     "ECHEANCES_PRELEVEMENTS EP ON EP.ETABLISSEMENT_ID = EL.ETABLISSEMENT_ID JOIN "
                                     "TARIFS_PRELEVEMENTS T ON T.ETABLISSEMENT_ID = EL.ETABLISSEMENT_ID AND T.QUALITE_ELEVE_ID = "
                                     "EL.QUALITE_ELEVE_ID AND T.CATEGORIE_REVENU_ID = EL.CATEGORIE_REVENU_ID WHERE EL.DEBITEUR_ID = "
                                     "D.DEBITEUR_ID AND EL.QUALITE_ELEVE_ID <> '9'), 0) = 0"),
                      {{QStringLiteral("e"), etablissement}});
}

std::vector<EcheancierDebiteur> TdmAssistEcheanciers::Echeanciers(const QString& etablissement, bool changes,
                                                                  const std::vector<std::int64_t>& ids) {
    db::NamedValues v{{QStringLiteral("e"), etablissement}};
    QString restriction;
    // An empty list means all debtors here, whereas in MajDebiteurs it means none. The text starts
    // with AND and ends with a space so it fits between the WHERE clause and the GROUP BY or ORDER
    // BY; it uses the alias D, which all three queries must therefore define. The same v has to go
    // with it each time.
    if (!ids.empty()) restriction = QStringLiteral("AND ") + db::InCondition(QStringLiteral("D.DEBITEUR_ID"), QStringLiteral("id"), ids, v) + QLatin1Char(' ');
    std::vector<EcheancierDebiteur> r;
    std::map<std::int64_t, std::size_t> rang;
    // The three result sets are matched in memory by debtor, so they are read inside one
    // LectureCoherente call.
    dm_.LectureCoherente([&] {
        auto d = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT D.DEBITEUR_ID, D.NOM, D.PRENOM, D.ADRESSE_1, D.ADRESSE_2, D.CODE_POSTAL, D.VILLE, D.TITULAIRE_COMPTE, "
                           "D.MONTANT_ECHEANCIER, M.RUM, M.IBAN, M.BIC FROM DEBITEURS D LEFT JOIN MANDATS_SEPA M ON M.MANDAT_SEPA_ID = "
                           "D.MANDAT_SEPA_ID WHERE D.ETABLISSEMENT_ID = :e AND UPPER(D.OK_POUR_PRELEVER) = 'O' ") +
                restriction + QStringLiteral("ORDER BY D.NOM, D.PRENOM, D.DEBITEUR_ID"),
            v);
        for (d->First(); !d->Eof(); d->Next()) {
            EcheancierDebiteur e;
            e.debiteurId = d->FieldByName(QStringLiteral("DEBITEUR_ID")).AsLargeInt();
            e.nom = texte(*d, "NOM");
            e.prenom = texte(*d, "PRENOM");
            e.adresse1 = texte(*d, "ADRESSE_1");
            e.adresse2 = texte(*d, "ADRESSE_2");
            e.codePostal = texte(*d, "CODE_POSTAL");
            e.ville = texte(*d, "VILLE");
            e.titulaire = texte(*d, "TITULAIRE_COMPTE");
            e.rum = texte(*d, "RUM");
            e.iban = texte(*d, "IBAN");
            e.bic = texte(*d, "BIC");
            const auto& m = d->FieldByName(QStringLiteral("MONTANT_ECHEANCIER"));
            // A debtor with nothing recorded yet compares as zero further down.
            e.enregistre = m.IsNull() ? Currency() : m.AsCurrency();
            // Stores the index the entry is about to take. An index stays valid when the vector
            // grows, where a pointer to the element would not.
            rang[e.debiteurId] = r.size();
            r.push_back(std::move(e));
        }
        // One line per debtor, date and kind: two pupils at 30 and 20 for the same date give a
        // single line of 50. Dates whose sum is not positive are dropped.
        auto l = db::OpenStatement(dm_.MyConnection(),
                                   kLignes + restriction +
                                       QStringLiteral("GROUP BY D.DEBITEUR_ID, EP.DATE_REGLEMENT, EP.AVANCE_AJUST HAVING SUM(T.MONTANT) > "
                                                      "0 ORDER BY D.DEBITEUR_ID, EP.DATE_REGLEMENT"),
                                   v);
        for (l->First(); !l->Eof(); l->Next()) {
            const auto it = rang.find(l->Fields(0).AsLargeInt());
            if (it == rang.end()) continue;
            r[it->second].lignes.push_back({l->Fields(1).AsDate(), l->Fields(3).AsCurrency(), texte(*l, "AVANCE_AJUST") == QLatin1String("AJ")});
        }
        auto el = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT EL.DEBITEUR_ID, EL.NOM, EL.PRENOM, Q.LIBELLE_LONG, C.CODE, C.LIBELLE, E.CATEGORIE_REVENU FROM "
                           "ELEVES EL JOIN DEBITEURS D ON D.DEBITEUR_ID = EL.DEBITEUR_ID JOIN ETABLISSEMENTS E ON "
                           "E.ETABLISSEMENT_ID = EL.ETABLISSEMENT_ID LEFT JOIN QUALITES_ELEVES Q ON Q.QUALITE_ELEVE_ID = "
                           "EL.QUALITE_ELEVE_ID LEFT JOIN CATEGORIES_REVENUS C ON C.CATEGORIE_REVENU_ID = EL.CATEGORIE_REVENU_ID "
                           "WHERE D.ETABLISSEMENT_ID = :e ") +
                restriction + QStringLiteral("ORDER BY EL.DEBITEUR_ID, EL.NOM, EL.PRENOM"),
            v);
        for (el->First(); !el->Eof(); el->Next()) {
            const auto it = rang.find(el->Fields(0).AsLargeInt());
            // This query does not filter on OK_POUR_PRELEVER, so it also returns pupils of debtors
            // absent from the first one; they are skipped here.
            if (it == rang.end()) continue;
            QString t = QStringLiteral("- ") + texte(*el, "NOM") + QLatin1Char(' ') + texte(*el, "PRENOM") + QStringLiteral(" : ") +
                        texte(*el, "LIBELLE_LONG");
            // The category is shown only when the establishment's CATEGORIE_REVENU is 'O'. A pupil
            // without a category code then gets the caption with nothing after it.
            if (texte(*el, "CATEGORIE_REVENU") == QLatin1String("O"))
                t += L(", Catégorie : ") + (texte(*el, "CODE").isEmpty() ? QString() : texte(*el, "LIBELLE"));
            r[it->second].eleves << t;
        }
    });
    std::vector<EcheancierDebiteur> gardes;
    // Filtering waits until the lines are attached, as both tests depend on them. With changes
    // set, a debtor recorded at 50 and still at 50 is left out. The order by name is kept.
    for (auto& e : r) {
        if (e.lignes.empty()) continue;
        if (changes && e.enregistre == e.Montant()) continue;
        gardes.push_back(std::move(e));
    }
    return gardes;
}

// Computes the amounts again instead of taking those of the letters, and writes all debtors in one
// transaction: an error on one of them leaves before Commit and is logged, then rethrown.
void TdmAssistEcheanciers::MajDebiteurs(const QString& etablissement, const std::vector<std::int64_t>& imprimes) {
    if (imprimes.empty()) return;
    try {
        TransactionGuard trans(dm_);
        db::NamedValues v{{QStringLiteral("e"), etablissement}};
        const QString restriction =
            QStringLiteral("AND ") + db::InCondition(QStringLiteral("D.DEBITEUR_ID"), QStringLiteral("id"), imprimes, v) + QLatin1Char(' ');
        // The amount of one due date, computed now; the debtors locked while they are written.
        auto l = db::OpenStatement(dm_.MyConnection(),
                                   kLignes + restriction +
                                       QStringLiteral("GROUP BY D.DEBITEUR_ID, EP.DATE_REGLEMENT, EP.AVANCE_AJUST HAVING SUM(T.MONTANT) > "
                                                      "0 ORDER BY D.DEBITEUR_ID, EP.DATE_REGLEMENT"),
                                   v);
        std::map<std::int64_t, Currency> montants;
        // emplace keeps the first row of each debtor, and the rows are sorted by date, so the
        // earliest due date not yet launched wins: 40 in February and 55 in March record 40.
        // Dropping the ORDER BY would make the choice arbitrary.
        for (l->First(); !l->Eof(); l->Next()) montants.emplace(l->Fields(0).AsLargeInt(), l->Fields(3).AsCurrency());
        // A debtor without any positive line is not in the map, so his previous amount and date
        // stay as they were.
        for (const auto& [debiteur, montant] : montants)
            db::Run(dm_.MyConnection(),
                    QStringLiteral("UPDATE DEBITEURS SET MONTANT_ECHEANCIER = :m, DATE_ECHEANCIER = :d WHERE DEBITEUR_ID = :id"),
                    {{QStringLiteral("m"), montant}, {QStringLiteral("d"), ctx_.dateTravail}, {QStringLiteral("id"), I(debiteur)}});
        trans.Commit();
    } catch (const std::exception& e) {
        dm_.Log('E', QStringLiteral("LEDRIN : ") + QString::fromUtf8(e.what()), QStringLiteral("TdmAssistEcheanciers.MajDebiteurs"));
        throw;
    }
}

bool TdmAssistEcheanciers::ImprimerEcheanciers(const QString& etablissement, const std::vector<EcheancierDebiteur>& debiteurs,
                                               const std::function<bool(report::Report&)>& montrer) {
    auto r = CreerEcheanciers(LireExpediteur(etablissement), ctx_.dateTravail, debiteurs);
    // A refusal stops here with nothing recorded, so those debtors still count as changed next
    // time. The report belongs to this function and is destroyed on return: the callback must
    // finish with it before returning.
    if (!montrer(*r)) return false;
    // Printed: the amounts recorded on the debtors whose letters went out, and only on them.
    std::vector<std::int64_t> ids;
    for (const auto& d : debiteurs) ids.push_back(d.debiteurId);
    MajDebiteurs(etablissement, ids);
    return true;
}

}  // namespace qor::ledrin::direct_debits::follow_up
