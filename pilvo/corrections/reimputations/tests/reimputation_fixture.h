/*
 * Seeds tests with a pending re-imputation by going through the module's own save instead of
 * inserting rows. One helper builds the entry from the base, saves it and returns the new id; the
 * other takes that id to the liquidation line the save created. Both read the shared test base, so
 * its documents must exist first.
 */
#pragma once
// Re-imputations saved as the entry saves them, over the corrections' documents
// (corrections_fixture.h): one source liquidation line onto one existing budget line.
#include <gtest/gtest.h>

#include "pilvo/corrections/reimputations/reimputations.h"
#include "pilvo/corrections/reversements/reversements.h"
#include "pilvo/corrections/reversements/tests/corrections_fixture.h"

namespace qor::pilvo::corrections_test {

// `imputation` must exist with its service, account, domain and activity: the inner joins below
// give no row otherwise, and the fields are read unchecked.
inline std::int64_t Reimputer(TdmMain& dm, const SessionContext& session, std::int64_t ligne, int imputation, const char* montant) {
    reimputations::TdmReimputations r(dm, session, {});
    reversements::TdmReversements rev(dm, session, {});
    reimputations::TSaisieReimputation s;
    s.sourceId = ligne;
    // Read just before the save, which compares against the amount offered when the source was
    // chosen.
    s.montantOffert = rev.MontantReversable(ligne);
    auto q = db::OpenStatement(Base(),
                               QStringLiteral("SELECT I.SERVICE_ID, SR.CODE, I.DOMAINE_ID, D.CODE, I.ACTIVITE_ID, A.CODE, I.COMPTE_ID, "
                                              "CR.NUMERO FROM IMPUTATIONS I JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                                              "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                                              "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES CR "
                                              "ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID JOIN DOMAINES D ON "
                                              "D.DOMAINE_ID = I.DOMAINE_ID JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
                                              "WHERE I.IMPUTATION_ID = :I"),
                               {{QStringLiteral("I"), imputation}});
    reimputations::TLigneRecue l;
    l.imputationId = imputation;
    l.serviceId = q->Fields(0).AsInteger();
    l.codeService = q->Fields(1).AsString();
    l.domaineId = q->Fields(2).AsInteger();
    l.codeDomaine = q->Fields(3).AsString();
    l.activiteId = q->Fields(4).AsInteger();
    l.codeActivite = q->Fields(5).AsString();
    // The account's own id, not its reference id, because `imputationId` is set.
    l.compte = q->Fields(6).AsInteger();
    l.numeroCompte = q->Fields(7).AsString();
    l.montant = M(montant);
    s.lignes = {l};
    reimputations::TLigneReimputation source;
    EXPECT_TRUE(r.FillLigneReimputation(source, ligne, QStringLiteral("D")));
    // Mode 0 creates, so the listed row stays empty.
    const auto res = r.Enregistrer(0, s, source, {});
    // EXPECT rather than ASSERT, which cannot be used in a function returning a value; a refused
    // save still reaches the return.
    EXPECT_EQ(res.issue, reimputations::Issue::Sauvee) << res.message.toStdString();
    return res.id;
}

// The receiving line a re-imputation created (its only one).
inline std::int64_t LigneRecue(std::int64_t reimputation) {
    // Fits type 1 only, whose receiving lines are liquidation lines.
    return Entier("SELECT LIQUIDATION_IMPUTATION_ID FROM LIQUIDATIONS_IMPUTATIONS WHERE REIMPUTATION_ID = :R",
                  {{QStringLiteral("R"), static_cast<long long>(reimputation)}});
}

}  // namespace qor::pilvo::corrections_test
