// The opening balances of the new year: the previous year's balances of each establishment's liaison
// (185) and treasury (5) accounts become entries on their new-year counterparts, balanced on its 890.
#include <QDate>
#include <QHash>
#include <algorithm>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "platform/db/statement.h"
#include "torvane/rollover/row_copy.h"
#include "torvane/rollover/ledger_rollover.h"

namespace qor::torvane::rollover {

namespace {

struct Solde {
    QString numero;
    Currency montant;  // debit minus credit
};

}  // namespace

void TdmAssistBasculementLedrin::MAJBilanEntree() {
    db::Connection& ancienne = ConnexionPour(QStringLiteral("qrBilanEntreeOLD"));
    db::Connection& nouvelle = ConnexionPour(QStringLiteral("qrInsertEcriture"));
    // The day of the change, kept inside the new exercise: the working date the new year's programs
    // take (31 December once the year is over), and its first day when the change is made before it.
    const int annee = static_cast<int>(db::ScalarInteger(nouvelle, QStringLiteral("SELECT ANNEE_EXERCICE FROM CONSTANTES")));
    const QDate jour = std::max(TdmMain::DateDeTravail(QDate::currentDate(), annee, true), QDate(annee, 1, 1));
    std::vector<TEcriture> etabs;
    {
        auto q = db::OpenStatement(ancienne, QStringLiteral("SELECT ETABLISSEMENT_ID FROM ETABLISSEMENTS WHERE COMPTA_GENE = 'O' "
                                                            "ORDER BY ETABLISSEMENT_ID"));
        for (q->First(); !q->Eof(); q->Next()) etabs.push_back({Droite(q->Fields(0).AsString()), 0});
    }
    // The new-year accounts of those establishments, by establishment and number.
    QHash<QString, std::int64_t> comptes;
    {
        auto q = db::OpenStatement(nouvelle, QStringLiteral("SELECT ETABLISSEMENT_ID, NUMERO, COMPTE_CG_ID FROM COMPTES_CG "
                                                            "WHERE NUMERO LIKE '185%' OR NUMERO LIKE '5%' OR NUMERO = '890'"));
        for (q->First(); !q->Eof(); q->Next())
            comptes.insert(Droite(q->Fields(0).AsString()) + QLatin1Char('|') + Droite(q->Fields(1).AsString()),
                           q->Fields(2).AsLargeInt());
    }
    for (const QString& prefixe : {QStringLiteral("185"), QStringLiteral("5")}) {
        // Every establishment's balances on the prefix, summed by the server in one pass.
        QHash<QString, std::vector<Solde>> soldes;
        auto q = db::OpenStatement(
            ancienne,
            QStringLiteral("SELECT C.ETABLISSEMENT_ID, C.NUMERO, SUM(COALESCE(L.DEBIT, 0)) - SUM(COALESCE(L.CREDIT, 0)) "
                           "FROM LIGNES_ECRITURES L JOIN COMPTES_CG C ON C.COMPTE_CG_ID = L.COMPTE_CG_ID "
                           "JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O' "
                           "WHERE C.NUMERO LIKE :p GROUP BY C.ETABLISSEMENT_ID, C.NUMERO "
                           "HAVING SUM(COALESCE(L.DEBIT, 0)) <> SUM(COALESCE(L.CREDIT, 0)) ORDER BY C.ETABLISSEMENT_ID, C.NUMERO"),
            {{QStringLiteral("p"), prefixe + QLatin1Char('%')}});
        for (q->First(); !q->Eof(); q->Next())
            soldes[Droite(q->Fields(0).AsString())].push_back({Droite(q->Fields(1).AsString()), q->Fields(2).AsCurrency()});
        q.reset();
        for (TEcriture& e : etabs) {
            const auto it = soldes.constFind(e.etablissement);
            if (it == soldes.constEnd()) continue;
            for (const bool debit : {true, false}) {
                std::vector<std::pair<std::int64_t, Currency>> lignes;
                bool lu = false;
                for (const Solde& s : *it) {
                    if ((s.montant > Currency()) != debit) continue;
                    lu = true;
                    // A balance on an account the new year no longer holds gives no line.
                    const auto c = comptes.constFind(e.etablissement + QLatin1Char('|') + s.numero);
                    if (c != comptes.constEnd()) lignes.emplace_back(*c, s.montant.abs());
                }
                if (!lu) continue;
                // The draft number is taken even when the entry is left without lines.
                ++e.brouillard;
                if (lignes.empty()) continue;
                const auto c890 = comptes.constFind(e.etablissement + QStringLiteral("|890"));
                if (c890 == comptes.constEnd())
                    throw EQorError(QStringLiteral("L'établissement %1 n'a pas de compte 890 dans le nouvel exercice : son "
                                                   "bilan d'entrée ne peut pas être équilibré.")
                                        .arg(e.etablissement));
                const std::int64_t ecriture = ++MaxIdCopie;
                db::Run(nouvelle,
                        QStringLiteral("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, BILAN_ENTREE, DATE_SAISIE, "
                                       "NUMERO_BROUILLARD, ORIGINE) VALUES (:id, :e, 'G', 'O', :d, :b, 'BE')"),
                        {{QStringLiteral("id"), static_cast<long long>(ecriture)},
                         {QStringLiteral("e"), e.etablissement},
                         {QStringLiteral("d"), jour},
                         {QStringLiteral("b"), e.brouillard}});
                Currency total;
                int numero = 0;
                auto ligne = [&](std::int64_t compte, Currency montant, bool auDebit) {
                    db::Run(nouvelle,
                            QStringLiteral("INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, "
                                           "NUMERO_LIGNE, REFERENCE, DEBIT, CREDIT) VALUES (:id, :ec, :c, :n, "
                                           "'BILAN D''ENTREE', :d, :cr)"),
                            {{QStringLiteral("id"), static_cast<long long>(++MaxIdCopie)},
                             {QStringLiteral("ec"), static_cast<long long>(ecriture)},
                             {QStringLiteral("c"), static_cast<long long>(compte)},
                             {QStringLiteral("n"), ++numero},
                             {QStringLiteral("d"), auDebit ? db::Value(montant) : db::Value()},
                             {QStringLiteral("cr"), auDebit ? db::Value() : db::Value(montant)}});
                };
                for (const auto& [compte, montant] : lignes) {
                    ligne(compte, montant, debit);
                    total += montant;
                }
                ligne(*c890, total, !debit);
            }
        }
    }
}

}  // namespace qor::torvane::rollover
