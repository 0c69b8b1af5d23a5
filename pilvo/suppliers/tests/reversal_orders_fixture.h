#pragma once
// Reversal orders as the programs make them, for the tests of what reads them: reversements entered
// without prior mandate by the reversements' module, the slip of the pending ones issued by the
// reversal orders' module, and the accountant's rejection of some orders received through the
// reception of the rejections set.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <vector>

#include "framework/transfers.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/corrections/reversements/reversements.h"
#include "pilvo/orders/reversal/reversal_slips.h"
#include "pilvo/transfers/rejections_reception.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"

namespace qor::pilvo::suppliers_test {

// A reversement of `montant` by `fournisseur` on the open budget line `imputation`, saved as the entry
// window saves one without prior mandate; its id.
inline std::int64_t EntrerReversement(qor::testing::ProgramState& state, int imputation,
                                      std::int64_t fournisseur, const char* montant, const char* reference) {
    reversements::TdmReversements dm(*state.dm, state.Context(), reversements::TRestrictionsUtilisateur{});
    reversements::TSaisieReversement s;
    s.fournisseurId = fournisseur;
    s.imputationId = imputation;
    s.montant = *Currency::parse(QString::fromLatin1(montant));
    s.reference = QString::fromLatin1(reference);
    s.nbPieces = 1;
    const reversements::TResultat r =
        dm.Enregistrer(0, s, reversements::TReversementLu{}, [] { return true; });
    EXPECT_EQ(r.issue, reversements::Issue::Sauvee) << r.message.toStdString();
    return r.id;
}

// The slip of every pending reversement, issued and printed; its number.
inline int EmettreBordereau(qor::testing::ProgramState& state) {
    reversal::TdmBordereauxReversement dm(*state.dm, state.Context());
    const reversal::TResultatGeneration r = dm.EditionBordereau([](std::int64_t) { return true; });
    EXPECT_EQ(r.issue, orders::TIssueGeneration::Cree) << r.message.toStdString();
    return static_cast<int>(db::ScalarInteger(
        state.dm->MyConnection(), QStringLiteral("SELECT NUMERO FROM BORDEREAUX WHERE BORDEREAU_ID = :B"),
        {{QStringLiteral("B"), r.bordereauId}}));
}

// The number of the order a reversement was put on.
inline int NumeroOrdre(qor::testing::ProgramState& state, std::int64_t reversement) {
    return static_cast<int>(db::ScalarInteger(
        state.dm->MyConnection(),
        QStringLiteral(
            "SELECT O.NUMERO FROM ORDRES_REVERSEMENT O JOIN REVERSEMENTS R ON R.ORDRE_REVERSEMENT_ID = "
            "O.ORDRE_REVERSEMENT_ID WHERE R.REVERSEMENT_ID = :R"),
        {{QStringLiteral("R"), reversement}}));
}

// The accountant's set rejecting the orders `ordres` of slip `bordereau` for the reason `motif`,
// zipped in a transfer folder as the sending leaves it, then received as the reception's wizard does.
inline void RecevoirRejets(qor::testing::ProgramState& state, int bordereau, const std::vector<int>& ordres,
                           const char* motif) {
    const auto C = [](const char* n, int l) { return dbf::DbfField{QString::fromLatin1(n), 'C', l, 0}; };
    const auto N = [](const char* n, int l, int d = 0) {
        return dbf::DbfField{QString::fromLatin1(n), 'N', l, d};
    };
    dbf::DbfTable t({C("etsnum", 8),
                     C("servcode", 6),
                     C("ncmpte", 10),
                     N("montant", 20, 4),
                     C("refecrit", 30),
                     C("refuse", 1),
                     C("ecrcod", 2),
                     N("fanum", 11),
                     {QStringLiteral("deja"), 'L', 1, 0},
                     C("bord", 4),
                     C("nord", 5),
                     C("frncert", 5),
                     C("ordvarec", 1),
                     C("comm_rejet", 60)});
    for (int ordre : ordres) {
        const int r = t.AppendRecord();
        const auto texte = [&](const char* champ, const QString& v) {
            t.SetString(r, t.FieldIndex(QString::fromLatin1(champ)), v);
        };
        texte("etsnum", state.Context().etablissementId);
        texte("ecrcod", QStringLiteral("RV"));
        // The slip's number from the 11th character, the order's from the 21st.
        texte("refecrit", QStringLiteral("BORDEREAU ") +
                              QString::number(bordereau).leftJustified(10, QLatin1Char(' ')) +
                              QString::number(ordre).rightJustified(4, QLatin1Char('0')));
        texte("refuse", QString::fromLatin1(motif));
        texte("bord", QString::number(bordereau));
        texte("nord", QString::number(ordre));
        t.SetBoolean(r, t.FieldIndex(QStringLiteral("deja")), false);
    }
    const int numero =
        static_cast<int>(db::ScalarInteger(
            state.dm->MyConnection(),
            QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM RECEPTIONS WHERE ORIGINE = 'RJ' AND "
                           "ETABLISSEMENT_ID = :E"),
            {{QStringLiteral("E"), state.Context().etablissementId}})) +
        1;
    QTemporaryDir source, transfert, travail;
    const QDir s(source.path());
    t.Save(s.filePath(QStringLiteral("TRREFUS.DBF")));
    dbf::DbfTable n({N("zetstrans", 4)});
    n.SetInteger(n.AppendRecord(), 0, numero);
    n.Save(s.filePath(QStringLiteral("NUMERO.DBF")));
    dbf::DbfTable e({N("zexercice", 4)});
    e.SetInteger(e.AppendRecord(), 0, state.Context().anneeExercice);
    e.Save(s.filePath(QStringLiteral("EXERCICE.DBF")));
    TdmTransferts transferts(*state.dm, state.Context());
    ASSERT_TRUE(transferts.ZipTransfert(source.path(), transfert.path() + QStringLiteral("/"),
                                        transfers::FichiersRejets(), numero, state.Context().etablissementId,
                                        transfers::TypeTransfertRejets()));
    transfers::TdmAssistRecepRejets dm(*state.dm, state.Context());
    dm.FixeCheminDBF(travail.path());
    ASSERT_EQ(dm.Controler(transfert.path()).message, QString());
    const transfers::TResultatReceptionRejets r = dm.Receptionner([](std::int64_t) { return true; });
    ASSERT_EQ(r.issue, transfers::TIssueReceptionRejets::Receptionnee) << r.message.toStdString();
}

}  // namespace qor::pilvo::suppliers_test
