// The cash offices carried into the new year: their suppliers, the open cash offices with the two
// sides of their authorisation, their accounts opened at their net balance and an opening journal.
#include "platform/db/statement.h"
#include "torvane/rollover/row_copy.h"
#include "torvane/rollover/year_rollover.h"

namespace qor::torvane::rollover {

// Copies the cash offices in steps that each rest on the one before, and returns the identifiers
// carried. The offices are chosen first, and a missing establishment row is created just before
// the office that needs it. The identifiers gathered on the way then limit the advances and
// receipts sides and the accounts. Accounts are written with their net balance directly rather
// than through Copier, and the journals come last because their totals are summed from the
// accounts just inserted in the new base.
std::vector<std::int64_t> TdmAssistBasculement::BasculerRegies() {
    // The suppliers have no filter and come before the early return below, so they are carried
    // even when no cash office is.
    Copie fournisseurs;
    fournisseurs.table = QStringLiteral("FOURNISSEURS_REGIES");
    fournisseurs.colonnes = QStringLiteral("FOURNISSEUR_VAVUV_ID RAISON_SOCIALE ADRESSE CODE_POSTAL VILLE").split(QLatin1Char(' '));
    fournisseurs.source = QStringLiteral("SELECT %1 FROM FOURNISSEURS_REGIES ORDER BY FOURNISSEUR_VAVUV_ID")
                              .arg(fournisseurs.colonnes.join(QStringLiteral(", ")));
    fournisseurs.identifiant = QStringLiteral("FOURNISSEUR_VAVUV_ID");
    Copier(Ancienne(), Nouvelle(), fournisseurs, MaxIdCopie);

    std::vector<std::int64_t> copiees;
    // In the query below, an office without establishment gets nulls for the columns of E.
    // COALESCE turns them into 'N' and 0, which pass the tests; a bare null compared with <> would
    // drop the office. Offices numbered 0 or closed are not read.
    Copie regies;
    regies.table = QStringLiteral("REGIES");
    regies.colonnes = QStringLiteral("VAVUV_ID ETABLISSEMENT_ID NUMERO DATE_HABILITATION DUREE OBJET REGISSEUR SUPPLEANT "
                                     "CAUTION INDEMNITE CLOTUREE").split(QLatin1Char(' '));
    QStringList choisies;
    // The prefix is needed because ETABLISSEMENT_ID exists in both joined tables.
    for (const QString& c : regies.colonnes) choisies << QStringLiteral("R.") + c;
    // A cash office without establishment row is taken; a financial-statement establishment's and
    // a separate-accounts annex's stay behind.
    regies.source = QStringLiteral("SELECT %1 FROM REGIES R LEFT JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = R.ETABLISSEMENT_ID "
                                   "WHERE R.NUMERO <> 0 AND R.CLOTUREE = 'N' AND COALESCE(E.VUREN, 'N') <> 'O' "
                                   "AND COALESCE(E.TYPE_STRUCTURE, 0) <> 3 ORDER BY R.VAVUV_ID")
                        .arg(choisies.join(QStringLiteral(", ")));
    regies.identifiant = QStringLiteral("VAVUV_ID");
    // The hook refuses no row; it serves to record the identifier and to prepare the establishment
    // before the office is written.
    regies.avant = [&](Ligne& l) {
        copiees.push_back(l.Entier(QStringLiteral("VAVUV_ID")));
        const QString etab = l.Texte(QStringLiteral("ETABLISSEMENT_ID"));
        // The new base is asked again for each office, so when two offices share a missing
        // establishment, the second finds the row made for the first and nothing is inserted
        // twice.
        if (!db::Exists(Nouvelle(), QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
                        {{QStringLiteral("e"), etab}})) {
            // The smallest establishment row the cash office needs in the new base.
            auto e = db::OpenStatement(Ancienne(), QStringLiteral("SELECT ETAB_ID, ETABLISSEMENT_ID, PATRONYME, VILLE, ACADEMIE_ID "
                                                                  "FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
                                       {{QStringLiteral("e"), etab}});
            // When the previous base has no such establishment either, nothing is created and the
            // office is carried all the same.
            if (!e->IsEmpty())
                db::Run(Nouvelle(),
                        QStringLiteral("INSERT INTO ETABLISSEMENTS (ETAB_ID, ETABLISSEMENT_ID, PATRONYME, VILLE, ACADEMIE_ID) "
                                       "VALUES (:id, :e, :p, :v, :a)"),
                        {{QStringLiteral("id"), ValeurChamp(e->Fields(0))},
                         {QStringLiteral("e"), ValeurChamp(e->Fields(1))},
                         {QStringLiteral("p"), ValeurChamp(e->Fields(2))},
                         {QStringLiteral("v"), ValeurChamp(e->Fields(3))},
                         {QStringLiteral("a"), ValeurChamp(e->Fields(4))}});
        }
        return true;
    };
    Copier(Ancienne(), Nouvelle(), regies, MaxIdCopie);
    // Without any office there is nothing to put in the IN conditions below, so sides, accounts
    // and journals are all skipped.
    if (copiees.empty()) return copiees;

    // dans holds the condition's text and liste the values of its parameters; the two go together,
    // and both sides reuse them.
    db::NamedValues liste;
    const QString dans = db::InCondition(QStringLiteral("VAVUV_ID"), QStringLiteral("regie"), copiees, liste);
    struct Cote {
        const char* table;
        const char* colonnes;
    };
    // The two sides differ only in table and columns. An office that has one side gets one row, an
    // office with both gets one in each table.
    for (const Cote& c : {Cote{"REGIES_AVANCES", "VAVUV_ID COMPTE_VAVUV_AVANCE DEPENSES_MOIS AVANCE PERIODICITE_AVANCE "
                                                 "SERVICE_UNIQUE DATE_RECEPTION"},
                          Cote{"REGIES_RECETTES", "VAVUV_ID COMPTE_VAVUV_RECETTE ENCAISSE_MAX FONDS_CAISSE_MAX RECETTES_MOIS "
                                                  "PERIODICITE_RECETTES DATE_RECEPTION"}}) {
        Copie cote;
        cote.table = QString::fromLatin1(c.table);
        cote.colonnes = QString::fromLatin1(c.colonnes).split(QLatin1Char(' '));
        cote.source = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY VAVUV_ID")
                          .arg(cote.colonnes.join(QStringLiteral(", ")), cote.table, dans);
        cote.valeurs = liste;
        Copier(Ancienne(), Nouvelle(), cote, MaxIdCopie);
    }

    // Each account opens at its net balance on its natural side; one without nomenclature stays behind.
    db::NamedValues comptesValeurs;
    // The condition is built again with the alias C of the joined query, and with its own list of
    // values.
    const QString comptesDans = db::InCondition(QStringLiteral("C.VAVUV_ID"), QStringLiteral("regie"), copiees, comptesValeurs);
    auto comptes = db::OpenStatement(
        Ancienne(),
        QStringLiteral("SELECT C.VAVUV_COMPTE_ID, C.VAVUV_ID, C.NUMERO, C.DEBIT, C.CREDIT, N.SENS FROM REGIES_COMPTES C "
                       "JOIN NOMENCLATURE_REGIES N ON N.NUMERO = C.NUMERO WHERE %1 ORDER BY C.VAVUV_COMPTE_ID")
            .arg(comptesDans),
        comptesValeurs);
    for (comptes->First(); !comptes->Eof(); comptes->Next()) {
        const Currency debit = comptes->Fields(3).AsCurrency(), credit = comptes->Fields(4).AsCurrency();
        // Any direction other than D, once trimmed, is handled as a credit account.
        const bool sensDebit = comptes->Fields(5).AsString().trimmed() == QLatin1String("D");
        // A D account with debit 150 and credit 40 opens at 110 debit and 0 credit. With debit 40
        // and credit 150 it opens at -110 debit: a reversed balance stays on the natural side as a
        // negative amount.
        const Currency d = sensDebit ? debit - credit : Currency(), c = sensDebit ? Currency() : credit - debit;
        const std::int64_t id = comptes->Fields(0).AsLargeInt();
        // The opening balance is written twice, as the current amounts and as the previous year's;
        // the journals below sum the second pair.
        db::Run(Nouvelle(),
                QStringLiteral("INSERT INTO REGIES_COMPTES (VAVUV_COMPTE_ID, VAVUV_ID, NUMERO, DEBIT, CREDIT, DEBIT_EX_ANT, "
                               "CREDIT_EX_ANT) VALUES (:id, :regie, :numero, :d, :c, :d2, :c2)"),
                {{QStringLiteral("id"), static_cast<long long>(id)},
                 {QStringLiteral("regie"), static_cast<long long>(comptes->Fields(1).AsLargeInt())},
                 {QStringLiteral("numero"), comptes->Fields(2).AsInteger()},
                 {QStringLiteral("d"), d},
                 {QStringLiteral("c"), c},
                 {QStringLiteral("d2"), d},
                 {QStringLiteral("c2"), c}});
        // These rows do not pass through Copier, so the highest identifier is kept up to date by
        // hand.
        MaxIdCopie = std::max(MaxIdCopie, id);
    }

    // One opening journal per cash office, numbered 0, identifiers counted from 0.
    db::NamedValues journauxValeurs;
    const QString journauxDans =
        db::InCondition(QStringLiteral("C.VAVUV_ID"), QStringLiteral("regie"), copiees, journauxValeurs);
    // This reads the new base, so it must follow the account loop. An office with no account
    // carried forms no group and gets no journal.
    auto sommes = db::OpenStatement(
        Nouvelle(),
        QStringLiteral("SELECT C.VAVUV_ID, SUM(C.DEBIT_EX_ANT), SUM(C.CREDIT_EX_ANT) FROM REGIES_COMPTES C "
                       "JOIN NOMENCLATURE_REGIES N ON N.NUMERO = C.NUMERO WHERE %1 GROUP BY C.VAVUV_ID ORDER BY C.VAVUV_ID")
            .arg(journauxDans),
        journauxValeurs);
    // Only journals written use up a number: three offices with accounts get identifiers 0, 1 and
    // 2.
    long long numero = 0;
    for (sommes->First(); !sommes->Eof(); sommes->Next()) {
        // The total is the debit sum when positive, else the credit sum: 110 and 110 give 110, 0
        // and 70 give 70.
        const Currency debit = sommes->Fields(1).AsCurrency(), credit = sommes->Fields(2).AsCurrency();
        db::Run(Nouvelle(),
                QStringLiteral("INSERT INTO JOURNAUX_GENERAUX_REGIES (JOURNAL_GENERAL_VAVUV_ID, VAVUV_ID, NUMERO_JOURNAL, TOTAL) "
                               "VALUES (:id, :regie, 0, :total)"),
                {{QStringLiteral("id"), numero++},
                 {QStringLiteral("regie"), static_cast<long long>(sommes->Fields(0).AsLargeInt())},
                 {QStringLiteral("total"), debit > Currency() ? debit : credit}});
    }
    return copiees;
}

}  // namespace qor::torvane::rollover
