// The collection history: which receipt lines it lists for each selection and origin (posted,
// validated, of a listed sheet kind, of the user's establishments), its sorts, the sheet columns' rules,
// the search lists, the detail of a line, and the balance's question whether an account received any.
#include <gtest/gtest.h>

#include <algorithm>

#include "db/testing/books_balanced.h"
#include "ledrin/receivables/history/collection_history.h"
#include "ledrin/receivables/history/tests/support_history.h"

using namespace history_test;
using namespace qor::ledrin::history;

namespace {

class Historique : public ::testing::Test {
  protected:
    void SetUp() override { comptes = PreparerHistorique(); }
    void TearDown() override { NettoyerHistorique(); }
    TdmHistoEncaissements module(QStringList etabs = {QString::fromLatin1(kAgence), QString::fromLatin1(kCollege)}) {
        return TdmHistoEncaissements(*poste.dm, etabs);
    }
    static std::vector<long long> lignes(const std::vector<LigneHistorique>& h) {
        std::vector<long long> r;
        for (const auto& l : h) r.push_back(l.ligneId);
        return r;
    }
    static std::vector<long long> triees(std::vector<long long> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    static qor::objConditionSelection condition(int critere, int operateur, const char* valeur) {
        qor::objConditionSelection c;
        c.critere = critere;
        c.operateur = operateur;
        c.valeur1 = QString::fromUtf8(valeur);
        return c;
    }
    Comptes comptes;
    Poste poste;
};

// The criteria's positions in the advanced selection.
enum { crReference = 2, crTireur = 3, crOrigine = 4, crCreance = 9 };

}  // namespace

// Unvalidated receipts, lines not posted and sheets of an unlisted kind never show; each selection and
// origin keeps its lines; typed values are values, never SQL.
TEST_F(Historique, SelectionsAndOriginsKeepTheirLines) {
    auto dm = module();
    const struct {
        const char* quoi;
        int selection;
        const char* valeur;
        int origine;
        std::vector<qor::objConditionSelection> conditions;
        std::vector<long long> attendu;
    } cas[] = {
        {"tout", shTout, "", ohTout, {}, {1, 2, 3, 4}},
        {"un établissement", shEtablissement, "0750002B", ohTout, {}, {1, 2, 3}},
        {"établissement vide", shEtablissement, "", ohTout, {}, {}},
        {"une créance", shCreance, "E001", ohTout, {}, {1}},
        {"un tireur", shTireur, "MARTIN", ohTout, {}, {3}},
        {"un tireur piégé", shTireur, "x' OR '1'='1", ohTout, {}, {}},
        {"un compte de paiement", shComptePaiement, "990032", ohTout, {}, {4}},
        {"un compte qui n'est pas un nombre", shComptePaiement, "990032 OR 1=1", ohTout, {}, {}},
        {"un chèque", shCheque, "1234567", ohTout, {}, {1, 2}},
        {"origine élève", shTout, "", ohEleve, {}, {1, 4}},
        {"origine recette", shTout, "", ohRecette, {}, {3}},
        {"recettes externes, avec et sans créance", shTout, "", ohRecetteExterne, {}, {2, 3}},
        {"établissement et origine", shEtablissement, "0750002B", ohEleve, {}, {1}},
        {"référence d'une version", shAvancee, "", ohTout, {condition(crReference, qor::opEgal, "CANTINE T1")}, {1}},
        {"référence d'une ligne sans créance", shAvancee, "", ohTout, {condition(crReference, qor::opEgal, "DON")}, {2}},
        {"origine recette externe", shAvancee, "", ohTout, {condition(crOrigine, qor::opEgal, "Recette externe")}, {2, 3}},
        {"origine autre que recette externe", shAvancee, "", ohTout,
         {condition(crOrigine, qor::opDifferent, "Recette externe")}, {1, 4}},
        {"origine élève par son libellé", shAvancee, "", ohTout, {condition(crOrigine, qor::opEgal, "Elève")}, {1, 4}},
        {"numéro de créance: sans les lignes sans créance", shAvancee, "", ohTout,
         {condition(crCreance, qor::opCommencePar, "E")}, {1, 4}},
        {"deux conditions", shAvancee, "", ohEleve,
         {condition(crTireur, qor::opAvecCaracteres, "dur"), condition(crCreance, qor::opDifferent, "E001")}, {4}},
    };
    for (const auto& c : cas) {
        CriteresHisto k;
        k.selection = c.selection;
        k.valeur = QString::fromUtf8(c.valeur);
        k.origine = c.origine;
        k.conditions = c.conditions;
        EXPECT_EQ(triees(lignes(dm.DefinirRequeteGlobale(k))), c.attendu) << c.quoi;
    }
}

// A user sees the lines of his establishments only, whatever he selects.
TEST_F(Historique, KeepsToTheUsersEstablishments) {
    auto dm = module({QString::fromLatin1(kCollege)});
    EXPECT_EQ(triees(lignes(dm.DefinirRequeteGlobale({}))), (std::vector<long long>{1, 2, 3}));
    CriteresHisto k;
    k.selection = shComptePaiement;
    k.valeur = QString::number(kTresorAgence);
    EXPECT_TRUE(dm.DefinirRequeteGlobale(k).empty());
    EXPECT_TRUE(dm.RechercherListeComptesPaiement(QString::fromLatin1(kAgence)).empty());
    EXPECT_EQ(module({}).DefinirRequeteGlobale({}).size(), 0u);
}

TEST_F(Historique, SortsByTheirColumns) {
    auto dm = module();
    const struct {
        int tri;
        std::vector<long long> attendu;
    } cas[] = {{0, {4, 1, 2, 3}},   // establishment (the agency first), then number
               {1, {1, 2, 3, 4}},   // receipt number
               {2, {1, 2, 4, 3}},   // reference: CANTINE T1, DON, INTERNAT, LOCATION
               {3, {1, 2, 4, 3}},   // drawer: DUPONT, DURAND, MARTIN
               {7, {2, 4, 3, 1}},   // amount
               {99, {4, 1, 2, 3}}};  // any other: as the first
    for (const auto& c : cas) {
        CriteresHisto k;
        k.tri = c.tri;
        EXPECT_EQ(lignes(dm.DefinirRequeteGlobale(k)), c.attendu) << c.tri;
    }
}

// The sheet columns: another establishment's lines show the agency sheet then their own; a sheet
// numbered 0 is empty; the agency's lines show their own sheet first and nothing second.
// The list's pages, read one after the other from any page size, are the whole read's lines in its
// order, for every sort and a few selections: ties on every sort key (same drawer, reference, amount,
// origin, accounts) and NULL keys (a line without receivable nor reference, nor account of its own)
// are ordered the same way on both paths and no line repeats or goes missing at a page's edge.
TEST_F(Historique, PagesGiveTheWholeReadInItsOrder) {
    Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, "
                       "TIREUR, NUMERO_CHEQUE, DATE_SAISIE, DATE_VALIDATION) VALUES "
                       "(6, 6, 2, 990031, 'MARTIN', '', '2018-03-03', '2018-03-05'), "
                       "(7, 7, 1, 990032, 'MARTIN', '', '2018-03-03', '2018-03-05')"));
    Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_COMPTABLE_ID, CREANCE_ID, "
                       "VERSION_CREANCE_ID, COMPTE_CG_ID, REFERENCE, MONTANT, RECETTE_EXTERNE, ETAT, FICHE_ETAB_ID, "
                       "FICHE_AGENCE_ID) VALUES "
                       "(8, 6, 2, 12, NULL, NULL, 40, 'O', NULL, '101', 201), "
                       "(9, 6, NULL, NULL, NULL, NULL, 40, 'N', NULL, '101', 201), "
                       "(10, 6, 2, 12, NULL, NULL, 60, 'N', NULL, '101', 201), "
                       "(11, 7, 3, 13, NULL, NULL, 25, 'N', NULL, '102', NULL), "
                       "(12, 7, NULL, NULL, %1, 'DON', 15.5, 'O', '4', '102', NULL)")
            .arg(comptes.divers));
    auto dm = module();
    CriteresHisto externes;
    externes.origine = ohRecetteExterne;
    CriteresHisto tireur;
    tireur.selection = shTireur;
    tireur.valeur = QStringLiteral("MARTIN");
    CriteresHisto avancee;
    avancee.selection = shAvancee;
    avancee.conditions = {condition(crReference, qor::opDifferent, "DON")};
    for (const CriteresHisto& selection : {CriteresHisto{}, externes, tireur, avancee})
        for (int tri = 0; tri < LibellesTris().size(); ++tri) {
            CriteresHisto k = selection;
            k.tri = tri;
            const std::vector<long long> attendu = lignes(dm.DefinirRequeteGlobale(k));
            ASSERT_FALSE(attendu.empty());
            for (int taille : {1, 2, 5, 100}) {
                std::vector<long long> lues;
                PageHistorique page = dm.LirePage(k, {}, taille);
                for (int n = 0;; ++n) {
                    ASSERT_LE(page.lignes.size(), static_cast<std::size_t>(taille));
                    for (const auto& l : page.lignes) lues.push_back(l.ligneId);
                    if (page.complete || n > 20) break;
                    page = dm.LirePage(k, page.suite, taille);
                }
                EXPECT_EQ(lues, attendu) << "sort " << tri << ", selection " << k.selection << ", origin "
                                         << k.origine << ", page of " << taille;
            }
        }
}

TEST_F(Historique, SheetColumnsFollowTheAgencyRule) {
    auto dm = module();
    CriteresHisto k;
    k.tri = 1;
    const auto h = dm.DefinirRequeteGlobale(k);
    ASSERT_EQ(h.size(), 4u);
    const QString agence = QString::fromLatin1(kAgence);
    const struct {
        std::size_t i;
        const char *support, *etab;
    } cas[] = {{0, "3", "7"}, {2, "", "7"}, {3, "9", ""}};
    for (const auto& c : cas) {
        EXPECT_EQ(FicheSupport(h[c.i], agence), QString::fromLatin1(c.support)) << c.i;
        EXPECT_EQ(FicheEtablissementAffichee(h[c.i], agence), QString::fromLatin1(c.etab)) << c.i;
        EXPECT_EQ(FicheEtablissementListe(h[c.i], agence), QString::fromLatin1(c.etab)) << c.i;
    }
    // What the row carries.
    EXPECT_EQ(h[0].numeroCreance, QStringLiteral("E001"));
    EXPECT_EQ(h[0].reference, QStringLiteral("CANTINE T1"));
    EXPECT_EQ(h[0].compteLiaison, QStringLiteral("41191"));
    EXPECT_EQ(h[0].comptePaiement, QStringLiteral("5151"));
    EXPECT_EQ(h[0].typeEncais, QStringLiteral("FQE"));
    EXPECT_EQ(h[0].dateSaisie, QDate(2018, 3, 2));
    EXPECT_EQ(h[1].numeroCreance, QString());
    EXPECT_EQ(h[1].reference, QStringLiteral("DON"));
    EXPECT_EQ(h[1].compteLiaison, QStringLiteral("41192"));
    EXPECT_EQ(h[1].montant, qor::Currency::fromRaw(155000));
    EXPECT_EQ(h[1].origine, QString());
}

TEST_F(Historique, SearchListsOfferWhatIsListed) {
    auto dm = module();
    const auto etabs = dm.RemplirComboEtabsYCExtrait();
    ASSERT_EQ(etabs.size(), 2u);
    EXPECT_EQ(etabs[0].texte, QStringLiteral("0750001A - LYCEE AGENCE"));
    EXPECT_EQ(etabs[1].valeur, QStringLiteral("0750002B"));
    const auto comptesCollege = dm.RechercherListeComptesPaiement(QString::fromLatin1(kCollege));
    ASSERT_EQ(comptesCollege.size(), 1u);
    EXPECT_EQ(comptesCollege[0].valeur, QString::number(kTresorCollege));
    EXPECT_EQ(comptesCollege[0].texte, QStringLiteral("0750002B - 5151 - Trésor"));
    EXPECT_EQ(dm.RechercherListeComptesPaiement(QString()).size(), 2u);
    EXPECT_EQ(dm.RechercherListeNumeroCheque(), QStringList{QStringLiteral("1234567")});
    EXPECT_TRUE(dm.RechercherTireurs().contains(QStringLiteral("DURAND")));
    EXPECT_FALSE(dm.RechercherTireurs().contains(QStringLiteral("NON VALIDE")));
    const auto creances = dm.RechercherNumeroCreances();
    std::vector<QString> textes;
    for (const auto& c : creances) textes.push_back(c.texte);
    EXPECT_EQ(textes, (std::vector<QString>{QStringLiteral("E001 - CANTINE T1"), QStringLiteral("E003 - INTERNAT"),
                                            QStringLiteral("R002 - LOCATION")}));
}

TEST_F(Historique, DetailOfALineWithAndWithoutReceivable) {
    auto dm = module();
    const auto avec = dm.Detail(1, QStringLiteral("E001"), QStringLiteral("FQE"));
    ASSERT_TRUE(avec);
    EXPECT_EQ(avec->numero, 1);
    EXPECT_EQ(avec->patronyme, QStringLiteral("COLLEGE VOLTAIRE"));
    EXPECT_EQ(avec->numeroCreance, QStringLiteral("E001"));
    EXPECT_EQ(avec->reference, QStringLiteral("CANTINE T1"));
    EXPECT_EQ(avec->libelleCompteLiaison, QStringLiteral("Compte 41191"));
    EXPECT_EQ(avec->libelleComptePaiement, QStringLiteral("Trésor"));
    EXPECT_EQ(avec->numeroCheque, QStringLiteral("1234567"));
    EXPECT_EQ(avec->editionEtatAnnexe, QStringLiteral("O"));
    EXPECT_EQ(avec->libelleEtatAnnexe, QStringLiteral("VU"));
    EXPECT_EQ(avec->ficheAgence, QStringLiteral("3"));
    EXPECT_EQ(avec->ficheEtablissement, QStringLiteral("7"));
    const auto sans = dm.Detail(2, QString(), QStringLiteral("FQE"));
    ASSERT_TRUE(sans);
    EXPECT_EQ(sans->numeroCreance, QString());
    EXPECT_EQ(sans->reference, QStringLiteral("DON"));
    EXPECT_EQ(sans->recetteExterne, QStringLiteral("O"));
    EXPECT_EQ(sans->libelleCompteLiaison, QStringLiteral("Compte 41192"));
    // A line the list does not show has no detail.
    EXPECT_FALSE(dm.Detail(5, QStringLiteral("E001"), QStringLiteral("FQE")));
    EXPECT_FALSE(module({QString::fromLatin1(kCollege)}).Detail(4, QStringLiteral("E003"), QStringLiteral("FQE")));
}

TEST_F(Historique, TheBalanceAsksWhetherAnAccountReceivedAny) {
    EXPECT_TRUE(ExisteEncaissements(*poste.dm, QString::number(kTresorCollege)));
    EXPECT_FALSE(ExisteEncaissements(*poste.dm, QString::number(comptes.divers)));
    EXPECT_FALSE(ExisteEncaissements(*poste.dm, QStringLiteral("x")));
}

// Each sort reads the lines' copies of its keys: they follow their sources (a receipt's drawer, a
// version's reference, an account's number, a receivable's origin, a line moved to another receipt)
// and the books check finds them equal.
TEST_F(Historique, SortKeysFollowTheirSources) {
    auto dm = module();
    const struct {
        const char* quoi;
        const char* sql;
        int tri;
        std::vector<long long> avant, apres;
    } cas[] = {
        {"drawer", "UPDATE ENCAISSEMENTS_COMPTABLES SET TIREUR = 'AAA' WHERE ENCAISSEMENT_COMPTABLE_ID = 2", 3,
         {1, 2, 4, 3}, {3, 1, 2, 4}},
        {"reference", "UPDATE VERSIONS_CREANCES SET REFERENCE = 'AAA' WHERE VERSION_CREANCE_ID = 13", 2,
         {1, 2, 4, 3}, {4, 1, 2, 3}},
        {"payment account", "UPDATE COMPTES_CG SET NUMERO = '5152' WHERE COMPTE_CG_ID = 990032", 4, {4, 1, 2, 3},
         {1, 2, 3, 4}},
        {"origin", "UPDATE CREANCES SET ORIGINE = '2' WHERE CREANCE_ID = 3", 5, {2, 4, 1, 3}, {2, 1, 4, 3}},
        {"receipt", "UPDATE LIGNES_ENCAISSEMENTS SET ENCAISSEMENT_COMPTABLE_ID = 3 WHERE LIGNE_ENCAISSEMENT_ID = 3", 0,
         {4, 1, 2, 3}, {3, 4, 1, 2}},
    };
    for (const auto& c : cas) {
        CriteresHisto k;
        k.tri = c.tri;
        EXPECT_EQ(lignes(dm.DefinirRequeteGlobale(k)), c.avant) << c.quoi;
        Sql(QString::fromUtf8(c.sql));
        EXPECT_EQ(lignes(dm.DefinirRequeteGlobale(k)), c.apres) << c.quoi;
        qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
    }
}
