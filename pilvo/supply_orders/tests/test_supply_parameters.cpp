// The supply parameters: the dialogs' checks as tables, the family's writes and their refusals
// (nothing stored), the series with their allowed services, the unchanged-since-displayed check and
// the catalogue.
#include <gtest/gtest.h>

#include "framework/message_dialog.h"
#include "pilvo/supply_orders/tests/supply_orders_fixture.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::supply_orders;
using namespace qor::testing;

namespace {

// Each test starts from newly seeded order data, a program state and a data module built on that
// state's database module and context. A scripted message dialog stands in for the whole life of
// the fixture. The tests write through `dm`, then read the tables back with direct queries, so a
// wrong return value and a wrong row both show.
class SupplyParameters : public ::testing::Test {
  protected:
    void SetUp() override {
        SemerApprovisionnements(base());
        state = std::make_unique<ProgramState>();
        dm = std::make_unique<Tdmapprovisionnement>(*state->dm, state->Context());
    }
    // `dm` was built from `*state->dm`, so it has to go before `state`.
    void TearDown() override {
        dm.reset();
        state.reset();
    }
    // Brings a parameter list to the state its dialog works from: the query for the named table is
    // prepared, then opened, then the row is found by id. The order matters, since the row is
    // looked for in the open list. The changed-row check and the deletion both work on this
    // current row.
    void page(const char* nom, std::int64_t id) {
        dm->PreparerGrilleParam(QString::fromLatin1(nom));
        dm->tqGrilleVisuParam.Open();
        dm->PositionnerParam(id);
    }
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<Tdmapprovisionnement> dm;
    // Declared before `scope`, which refers to it: members are built in this order and destroyed
    // in reverse, so the scope never outlives its dialog.
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
};

}  // namespace

TEST(SupplyParameterChecks, EachDialogRefusesWithItsMessageInItsOrder) {
    struct Cas {
        // `obtenu` is the text the check returned. An empty string means the input was accepted,
        // and a null QString compares equal to an empty one.
        QString obtenu, attendu;
    };
    // The checks all run while this array is filled, before the first comparison. Rows with two
    // faults pin the order: in case 6 the code is empty and the amount zero, and the message about
    // the code wins. For a series, -1 means no signatory chosen: refused for the first (case 9),
    // accepted for the second (case 11). Cases 10 and 11 differ only in the commitment flag, which
    // with 0 services is refused when true and accepted when false.
    const Cas cas[] = {
        {ControlerTauxTVA(QStringLiteral("100")), QString()},
        {ControlerTauxTVA(QStringLiteral("5,5")), QString()},
        {ControlerTauxTVA(QStringLiteral("100.01")), QStringLiteral("Le taux doit être inférieur à 100.")},
        {ControlerTauxTVA(QStringLiteral("  ")), QStringLiteral("La saisie du taux est obligatoire.")},
        {ControlerOperation(QStringLiteral("VOY"), QStringLiteral("Voyage"), Currency()),
         QStringLiteral("Le montant de l'opération doit être strictement positif.")},
        {ControlerOperation(QStringLiteral("VOY"), QStringLiteral("Voyage"), montant("-1")),
         QStringLiteral("Le montant de l'opération doit être strictement positif.")},
        {ControlerOperation(QString(), QStringLiteral("Voyage"), Currency()), QStringLiteral("La saisie du code est obligatoire.")},
        {ControlerOperation(QStringLiteral("VOY"), QStringLiteral("Voyage"), montant("0.01")), QString()},
        {ControlerSerie(QStringLiteral("BC"), QStringLiteral("Bons"), 1, 1, false, 0, false, false, false),
         QStringLiteral("Vous devez sélectionner 2 signataires différents.")},
        {ControlerSerie(QStringLiteral("BC"), QStringLiteral("Bons"), -1, 1, false, 0, false, false, false),
         QStringLiteral("Vous devez sélectionner une valeur pour le champ \"Signataire 1\".")},
        {ControlerSerie(QStringLiteral("BC"), QStringLiteral("Bons"), 1, -1, true, 0, false, false, false),
         QStringLiteral("Dans le cas d'une série \"Avec Engagement\", vous devez autoriser au moins un service.")},
        {ControlerSerie(QStringLiteral("BC"), QStringLiteral("Bons"), 1, -1, false, 0, false, false, false), QString()},
        {ControlerSerie(QStringLiteral("BC"), QStringLiteral("Bons"), 1, 2, false, 1, true, true, true),
         QStringLiteral("Cette série est liée à des approvisionnements en attente. La modification de la case \"Avec "
                        "Engagement\" n'est donc pas autorisée.")},
        {ControlerSerie(QStringLiteral("BC"), QStringLiteral("Autre"), 1, 2, true, 1, true, true, true), QString()},
        {ControlerSerie(QStringLiteral(" "), QStringLiteral("Bons"), 1, 2, true, 1, false, false, false),
         QStringLiteral("La saisie du code est obligatoire.")},
        {ControlerArticle(QStringLiteral("Ramette"), QStringLiteral("R1"), montant("-0.01"), std::nullopt),
         QStringLiteral("Le prix unitaire de l'article ne peut pas être négatif.")},
        {ControlerArticle(QStringLiteral("Ramette"), QStringLiteral("R1"), Currency(), montant("100.01")),
         QStringLiteral("Le taux(%) de TVA doit être inférieur à 100. ")},
        {ControlerArticle(QStringLiteral("Ramette"), QString(), Currency(), std::nullopt),
         QStringLiteral("La saisie de la référence de l'article est obligatoire.")},
        {ControlerLibelle(QStringLiteral("  ")), QStringLiteral("La saisie du libellé est obligatoire.")},
        {ControlerSignataire(QString()), QStringLiteral("La saisie du nom est obligatoire.")},
        {ControlerCodeService(QStringLiteral("INT"), QStringLiteral("Intendance"), true),
         QStringLiteral("Ce code est déjà existant, veuillez modifier votre saisie.")},
    };
    // The index counts from 0 and is the only pointer to the failing row. A mismatch does not stop
    // the loop, so one run reports every wrong case.
    for (std::size_t i = 0; i < std::size(cas); ++i) EXPECT_EQ(cas[i].obtenu, cas[i].attendu) << "case " << i;
}

// A duplicate is refused with the table's text and nothing is stored; a rate keeps its decimals and
// shows two; the rate page widens no column.
TEST_F(SupplyParameters, DuplicatesAreRefusedAndNothingIsStored) {
    // This row is also the one that the first duplicate below collides with, and the single rate
    // its count expects.
    const std::int64_t taux = dm->AjouterTauxTVA(QStringLiteral("5.5"));
    EXPECT_EQ(texte(QStringLiteral("SELECT TAUX FROM TVA WHERE TVA_ID = ") + QString::number(taux)), QStringLiteral("5.50"));
    EXPECT_EQ(dm->PreparerGrilleParam(QStringLiteral("TABTVA")), 3);
    dm->tqGrilleVisuParam.Open();
    EXPECT_EQ(dm->tqGrilleVisuParam.FieldByName(QStringLiteral("TAUX")).DisplayText(), QStringLiteral("5.50"));
    // One refused write: the call, the message it must raise, then a count query with the number
    // of rows expected after the refusal.
    struct Cas {
        std::function<void()> ecrire;
        const char* texte;
        const char* compte;
        int attendu;
    };
    // Duplicates are judged on the key, not on the whole row: "5,50" collides with the stored 5.5
    // despite the comma and the extra zero, MARTIN is refused with another second argument, and BC
    // with another label. Apart from the rate and the operation, the colliding rows come from the
    // seeded data.
    const std::vector<Cas> cas{
        {[&] { dm->AjouterTauxTVA(QStringLiteral("5,50")); }, "Taux de TVA dupliqué", "SELECT COUNT(*) FROM TVA", 1},
        {[&] { dm->AjouterPointLivraison(QStringLiteral("Loge")); }, "Libellé point de livraison dupliqué",
         "SELECT COUNT(*) FROM POINTS_LIVRAISON", 1},
        {[&] { dm->AjouterSignataire(QStringLiteral("MARTIN"), QStringLiteral("Autre")); }, "Nom signataire dupliqué",
         "SELECT COUNT(*) FROM SIGNATAIRES", 2},
        {[&] { dm->AjouterSerie(QStringLiteral("BC"), QStringLiteral("Encore"), false, 1, false, QStringLiteral("68001"),
                                QStringLiteral("NULL"), {QStringLiteral("AP")}); },
         "Code série dupliqué", "SELECT COUNT(*) FROM SERIES", 2},
        {[&] { dm->AjouterOperation(QStringLiteral("VOY"), QStringLiteral("Voyage"), QString(), montant("10"));
               // The first call stores the code so that this one finds it taken, although label
               // and amount differ. The count of 1 shows that the accepted row stays when the
               // second is refused.
               dm->AjouterOperation(QStringLiteral("VOY"), QStringLiteral("Autre"), QString(), montant("20")); },
         "Code opération dupliqué", "SELECT COUNT(*) FROM OPERATIONS_PARTICULIERES", 1},
    };
    for (const Cas& c : cas) {
        try {
            c.ecrire();
            // Records the failure without leaving the loop. An exception of another type is not
            // caught here and ends the test as failed.
            ADD_FAILURE() << c.texte << ": accepted";
        } catch (const EDBKeyViolation& e) {
            // The expected messages carry accents, hence UTF-8; the count queries are plain ASCII,
            // so Latin-1 is enough for them.
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.texte));
        }
        EXPECT_EQ(entier(QString::fromLatin1(c.compte)), c.attendu) << c.texte;
        // A refusal must also close its transaction: the cases share one database module, and one
        // left open would take in the next case's writes.
        EXPECT_FALSE(state->dm->InTransaction()) << c.texte;
    }
    // The same code in another establishment is another series.
    SessionContext autre = state->Context();
    // `autre` is a copy, so the fixture's own context keeps its establishment. The second module
    // shares the same database module and differs only in this id.
    autre.etablissementId = QStringLiteral("0750002B");
    Tdmapprovisionnement balzac(*state->dm, autre);
    balzac.AjouterSerie(QStringLiteral("BC"), QStringLiteral("Balzac"), false, 1, false, QStringLiteral("68001"),
                        QStringLiteral("NULL"), {});
    // The text NULL passed as second signatory must arrive as an SQL null. COALESCE turns it into
    // a word, which cannot be confused with an empty string.
    EXPECT_EQ(texte(QStringLiteral("SELECT COALESCE(SIGNATAIRE2_ID, 'null') FROM SERIES WHERE ETABLISSEMENT_ID = '0750002B'")),
              QStringLiteral("null"));
}

// A series keeps, after a modification, the allowed services the user does not see; its commitment
// flag does not change while it has orders waiting; deleting it while orders use it is refused and
// its services stay.
TEST_F(SupplyParameters, ASeriesKeepsItsHiddenServicesAndItsFlagWhileOrdersWait) {
    // Gives the series a second service, which the profile set up next does not include.
    base().Execute("INSERT INTO AUTORISE_LES_SERVICES (SERIE_ID, SERVICE_ID) VALUES (68001, 68002)");
    dm->SetRestrictions(6801, 0, 0);
    base().Execute("DELETE FROM PROFILS_POUR_SERVICES WHERE RESTRICTION_SERVICE_ID = 6801");
    // With the profile's earlier rows removed, 68001 is the only service this user may see.
    base().Execute("INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (6801, 68001)");
    const TLignesComboAppro visibles = dm->RemplirListBoxServices();
    // An assertion that stops the test, because the next line reads element 0.
    ASSERT_EQ(visibles.size(), 1u);
    EXPECT_EQ(visibles[0].texte, QStringLiteral("AP - Activités pédagogiques"));
    page("TABSERIES", 68001);
    QStringList caches;
    // One call gives two results: the codes to tick among the visible services, and in `caches`
    // the ids of the allowed services missing from that list. The caller must hand `caches` back
    // when saving, or those services would be lost.
    EXPECT_EQ(dm->CocherListBoxServicesSerieCourante(visibles, caches), QStringList{QStringLiteral("AP")});
    EXPECT_EQ(caches, QStringList{QStringLiteral("68002")});
    dm->ChargerEmpreinteParametre(TParametre::Serie);  // as its dialog opens
    // No visible service is ticked any more, so AP is withdrawn, while 68002 comes back through
    // `caches`. The table therefore ends with 68002 alone.
    dm->ModifierSerie(QStringLiteral("BC"), QStringLiteral("Bons modifiés"), true, 3, true, QStringLiteral("68001"),
                      QStringLiteral("68002"), {}, caches);
    EXPECT_EQ(texte(QStringLiteral("SELECT GROUP_CONCAT(SERVICE_ID ORDER BY SERVICE_ID) FROM AUTORISE_LES_SERVICES WHERE SERIE_ID = 68001")),
              QStringLiteral("68002"));
    EXPECT_EQ(dm->InfosParametreCourantInchange(TParametre::Serie), 1) << "the label changed since the list was read";

    Appro(base(), 68801, 68001, "N", "1", "N");
    // The open list still holds the old label, which the check above reported as a change. Reading
    // it again keeps the refusals below from being put down to a stale row.
    dm->tqGrilleVisuParam.Close();
    dm->tqGrilleVisuParam.Open();
    dm->PositionnerParam(68001);
    dm->ChargerEmpreinteParametre(TParametre::Serie);
    // Tries to turn the flag from true to false and to change the label in the same call, while an
    // order waits on the series.
    EXPECT_THROW(dm->ModifierSerie(QStringLiteral("BC"), QStringLiteral("Bons"), false, 3, true, QStringLiteral("68001"),
                                   QStringLiteral("NULL"), {QStringLiteral("AP")}, caches),
                 EDBMAJImpossible);
    // Flag and label are read together to show that the refusal is complete: O is still there, and
    // so is the label of the first modification, not "Bons".
    EXPECT_EQ(texte(QStringLiteral("SELECT CONCAT(ENGAGEMENT, LIBELLE) FROM SERIES WHERE SERIE_ID = 68001")),
              QStringLiteral("OBons modifiés"));
    EXPECT_THROW(dm->SupprimerParametre(TParametre::Serie), EDBMAJImpossible);
    // The remaining row is 68002. A deletion that removed the services and was then refused
    // without undoing it would give 0.
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM AUTORISE_LES_SERVICES WHERE SERIE_ID = 68001")), 1);
    EXPECT_TRUE(dm->SerieAvecEngagement(68001));
    // An unknown series answers false instead of raising an error.
    EXPECT_FALSE(dm->SerieAvecEngagement(99999));
}

// The family's check: unchanged, changed by another user, deleted by another user.
TEST_F(SupplyParameters, TheCheckTellsAChangedOrDeletedRow) {
    // Typed in lower case and stored in upper case, as the next query shows.
    const std::int64_t code = dm->AjouterCodeService(QStringLiteral("int"), QStringLiteral("Intendance"));
    EXPECT_EQ(texte(QStringLiteral("SELECT CODE_SERVICE FROM CODES_SERVICES")), QStringLiteral("INT"));
    page("TABCODESERVICE", code);
    // The check's answers, as this test pins them: 0 for unchanged, 1 for changed, 2 for no longer
    // there, -1 when the open list belongs to another parameter.
    EXPECT_EQ(dm->InfosParametreCourantInchange(TParametre::CodeService), 0);
    base().Execute("UPDATE CODES_SERVICES SET LIBELLE_SERVICE = 'Autre'");
    EXPECT_EQ(dm->InfosParametreCourantInchange(TParametre::CodeService), 0) << "only the code is compared";
    // The search ignores case and outer spaces, so " int " finds INT and gives 0. A code that does
    // not exist gives 2, the same answer as for a deleted row.
    EXPECT_EQ(dm->InfosCodeServiceRecherche(QStringLiteral(" int ")), 0);
    EXPECT_EQ(dm->InfosCodeServiceRecherche(QStringLiteral("CUI")), 2);

    page("TABMESSAGES", 68001);
    EXPECT_EQ(dm->InfosParametreCourantInchange(TParametre::Message), 0);
    // Written past the data module, as another user would do. The list is not reopened, so it
    // still holds the text first read, and that is what the check compares with the table.
    base().Execute("UPDATE MESSAGES SET LIBELLE = 'Livrer le soir' WHERE MESSAGE_ID = 68001");
    EXPECT_EQ(dm->InfosParametreCourantInchange(TParametre::Message), 1);
    base().Execute("DELETE FROM MESSAGES WHERE MESSAGE_ID = 68001");
    EXPECT_EQ(dm->InfosParametreCourantInchange(TParametre::Message), 2);
    EXPECT_EQ(dm->InfosParametreCourantInchange(TParametre::Serie), -1) << "another page's list";
}

// The catalogue: a modification without a rate keeps the article's rate unless told otherwise; the
// row after a deleted one becomes current, the one before at the end; an article on an order line.
TEST_F(SupplyParameters, TheCatalogueWritesAndMovesAsItShould) {
    const std::int64_t tva = dm->AjouterTauxTVA(QStringLiteral("20"));
    const std::int64_t a = dm->AjouterArticle(QStringLiteral("Agrafes"), QStringLiteral("AG1"), QString(), montant("2"),
                                              QString::number(tva));
    const std::int64_t b = dm->AjouterArticle(QStringLiteral("Buvard"), QStringLiteral("BU1"), QString(), montant("1"),
                                              QStringLiteral("NULL"));
    const std::int64_t c = dm->AjouterArticle(QStringLiteral("Crayon"), QStringLiteral("CR1"), QString(), montant("0.5"),
                                              QStringLiteral("NULL"));
    // Adding an article makes it current, so the last of the three is.
    EXPECT_EQ(dm->articleCourant, c);
    // As its dialog opens it from the list.
    const auto ouvrirArticle = [&] {
        // The print is taken from the positioned row, so the list must be open until then. Closing
        // it afterwards lets the next call prepare it again. This runs before each modification,
        // because the previous one has changed the row the print describes.
        dm->PreparerGrilleArticles();
        dm->tqGrilleVisuArticles.Open();
        dm->PositionnerArticle(a);
        dm->ChargerEmpreinteArticle();
        dm->tqGrilleVisuArticles.Close();
    };
    ouvrirArticle();
    // No rate is given and the last argument is false, so the article keeps the 20 it was created
    // with. The same call with true, further down, clears it.
    dm->ModifierArticle(a, QStringLiteral("Agrafes"), QStringLiteral("AG1"), QStringLiteral("Boîte"), montant("2.5"),
                        QStringLiteral("NULL"), false);
    EXPECT_EQ(entier(QStringLiteral("SELECT TVA_ID FROM ARTICLES WHERE ARTICLE_ID = ") + QString::number(a)), tva);
    ouvrirArticle();
    dm->ModifierArticle(a, QStringLiteral("Agrafes"), QStringLiteral("AG1"), QStringLiteral("Boîte"), montant("2.5"),
                        QStringLiteral("NULL"), true);
    EXPECT_EQ(texte(QStringLiteral("SELECT COALESCE(TVA_ID, 'null') FROM ARTICLES WHERE ARTICLE_ID = ") + QString::number(a)),
              QStringLiteral("null"));
    try {
        // Same label and reference as an existing article; the different price does not make it a
        // new one.
        dm->AjouterArticle(QStringLiteral("Buvard"), QStringLiteral("BU1"), QString(), montant("3"), QStringLiteral("NULL"));
        ADD_FAILURE() << "duplicate article accepted";
    } catch (const EDBKeyViolation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Article dupliqué"));
    }

    dm->PreparerGrilleArticles();
    dm->tqGrilleVisuArticles.Open();
    dm->PositionnerArticle(b);
    // An article without a rate shows an empty cell, not a zero.
    EXPECT_EQ(dm->tqGrilleVisuArticles.FieldByName(QStringLiteral("TAUX")).DisplayText(), QString());
    EXPECT_EQ(dm->InfosArticleCourantInchangees(), 0);
    // The list runs a, b, c. Deleting b makes c current; deleting c, which then has nothing after
    // it, falls back to a.
    dm->SupprimerArticle();
    EXPECT_EQ(dm->articleCourant, c) << "the row after the deleted one";
    // Read again so that b is gone from the list; in the old one, the row before c would still be
    // b.
    dm->tqGrilleVisuArticles.Close();
    dm->tqGrilleVisuArticles.Open();
    dm->PositionnerArticle(c);
    dm->SupprimerArticle();
    EXPECT_EQ(dm->articleCourant, a) << "the row before the deleted last one";

    EXPECT_FALSE(dm->ArticleADesApprovisionnements(a));
    Appro(base(), 68901, 68001, "N", "1");
    // Without a WHERE clause, this moves every order line to article a, including any just
    // created, so the answer must turn from false to true.
    base().Execute(QStringLiteral("UPDATE APPROVISIONNEMENTS_ARTICLES SET ARTICLE_ID = %1").arg(a));
    EXPECT_TRUE(dm->ArticleADesApprovisionnements(a));
}

// A delete kept waiting by another workstation's lock gives up after its attempts; its log line is
// tagged with the operation's name, and the row stays.
TEST_F(SupplyParameters, ADeleteKeptWaitingIsLoggedUnderItsOperation) {
    page("TABLIVRAISON", 68001);
    // The row locked below must be the one the deletion aims at, otherwise nothing would wait.
    ASSERT_EQ(dm->GetParamCourant(), 68001);
    QStringList lignes;
    // Keeps tag and text of each log line in one string and drops the level.
    state->dm->SetLog([&](char, const QString& t, const QString& tag) { lignes << tag + QLatin1Char('|') + t; });
    // A second connection is needed because a session is not blocked by its own locks. FOR UPDATE
    // holds the row until the ROLLBACK.
    auto autre = TestDatabase::Instance().ConnectApp();
    autre->Execute("START TRANSACTION");
    autre->Execute("SELECT POINT_LIVRAISON_ID FROM POINTS_LIVRAISON WHERE POINT_LIVRAISON_ID = 68001 FOR UPDATE");
    // Set on the connection that does the deleting, and counted in seconds for each wait. With the
    // server's usual 50, every attempt would stall the test for that long.
    state->dm->MyConnection().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    EXPECT_THROW(dm->SupprimerParametre(TParametre::PointLivraison), EDBMAJImpossible);
    autre->Execute("ROLLBACK");
    // Comparing the whole list also proves that a single line is logged, however many attempts
    // were made.
    EXPECT_EQ(lignes, QStringList{QStringLiteral("TdmApprovisisonnement.SupprimerPointLivraison|PILVO : Erreur à la "
                                                 "suppression d'un point de livraison - Suppression impossible : Deadlock")});
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM POINTS_LIVRAISON")), 1);
    EXPECT_FALSE(state->dm->InTransaction());
}
