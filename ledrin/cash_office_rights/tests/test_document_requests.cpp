// The documents requested for an authorisation: their captions and states, a request printed only
// once marked after printing, one waiting for bank details never marked, the sending offered only
// once every request is printed.
#include <gtest/gtest.h>

#include "ledrin/cash_office_rights/documents/document_requests.h"
#include "ledrin/cash_office_rights/tests/support_habilitations.h"

using namespace habilitations_test;

namespace {

using DemandesDocuments = HabilitationsBase;

TEST_F(DemandesDocuments, PrintedOnlyWhenMarkedAndSentOnlyWhenAllPrinted) {
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto h = Nouvelle(kEtab, QStringLiteral("ZZ DOCUMENTS"));
    ASSERT_TRUE(dm.Enregistrer(*h, mdCreation).Ok());
    const long long id = h->ID().toLongLong();
    Sql(QStringLiteral("INSERT INTO EDITION_DOC_VAVUV (EDITION_DOC_VAVUV_ID, HABILITATION_VAVUV_ID, DOCUMENT_VAVUV_ID, ETAT_ID) "
                       "VALUES (99990, %1, 40, 'R')").arg(id));
    TdmDocumentsVavuv docs(*a.dm, Contexte());
    const auto demandes = docs.Demandes(id);
    ASSERT_EQ(demandes.size(), 4u);
    EXPECT_EQ(demandes[0].libelle, "Arrêté de création");
    EXPECT_EQ(demandes[1].libelle, "Nomination du régisseur ");
    EXPECT_FALSE(demandes[2].Imprimable());  // the accreditation waits for bank details
    EXPECT_FALSE(docs.ToutImprime(id));
    EXPECT_EQ(docs.MarquerImprimes(id, {12, 30, 40}), 2);
    EXPECT_EQ(HabilitationsBase::Documents(h->ID()), "12 E, 30 E, 40 R, 50 A");
    Sql(QStringLiteral("DELETE FROM EDITION_DOC_VAVUV WHERE EDITION_DOC_VAVUV_ID = 99990"));
    EXPECT_FALSE(docs.ToutImprime(id));
    EXPECT_EQ(docs.MarquerImprimes(id, {50}), 1);
    EXPECT_TRUE(docs.ToutImprime(id));
    EXPECT_FALSE(docs.ToutImprime(-1));  // nothing requested: nothing to send
}

}  // namespace
