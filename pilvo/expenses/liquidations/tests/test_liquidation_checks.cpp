// The liquidation dialog's checks, without widgets: each entry fault gives its own message (the first
// fault stops the later checks, the market box is looked at whatever came before), the invoice-number
// question lets the user keep or change the number, and the picker's filters follow the commitment
// being liquidated and the activity-account pairings.
#include <gtest/gtest.h>

#include "pilvo/budget/imputation_lines.h"
#include "pilvo/expenses/liquidations/liquidation_checks.h"
#include "pilvo/expenses/liquidations/tests/liquidations_fixture.h"
#include "pilvo/market/market_split.h"

using namespace qor::pilvo::budget;
using namespace qor::pilvo::liquidations;
using namespace qor::pilvo::market;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

// A valid entry: commitment chosen, supplier, 100 on one line of account 6063, total, reference.
struct Entree {
    TImputationList lignes{BaseLiquidations()};
    TAffectationMarche split;
    // Holds pointers to the two members above, set in the constructor. A copied Entree would still
    // point into the original, so each test builds its own.
    SaisieLiquidation s;
    // The answers the callbacks give. They are read when the check asks, so a test can change them
    // between two calls of controler().
    bool compteMarche = true, unique = true, reponse = false, comptes = true;
    // Grows over successive calls on the same Entree and is never cleared, which lets a test count
    // the questions asked in all.
    std::vector<QString> questions;

    Entree() {
        TUneLigneImputation& l = lignes.AddLigne();
        l.compteId = kRef6063;
        l.codeService = QStringLiteral("AP");
        l.codeDomaine = QStringLiteral("DOM1");
        l.codeActivite = QStringLiteral("ACT1");
        l.codeCompte = QStringLiteral("6063");
        l.SetMontant(Montant("100"));
        s.engagementChoisi = true;
        s.fournisseurChoisi = true;
        s.montant = Montant("100");
        s.reference = QStringLiteral("REF");
        // 0 counts as a choice made; -1 is the state where neither total nor partial has been
        // picked.
        s.totaleOuPartielle = 0;
        s.lignes = &lignes;
        s.affectation = &split;
    }
    // Runs the check with the user and the database replaced by the fields above. The lambdas
    // capture this, and the callbacks are rebuilt on each call.
    ResultatControle controler() {
        QuestionsControle q;
        q.compteMarche = [this](int) { return compteMarche; };
        q.noFactureUnique = [this](const QString&) { return unique; };
        q.demander = [this](const QString& question) {
            questions.push_back(question);
            return reponse;
        };
        q.comptesIdentiques = [this] { return comptes; };
        return ControlerSaisieLiquidation(s, q);
    }
};

// The empty string stands for no warning, so a check that wrongly passes shows up as a text
// mismatch instead of reading the front of an empty vector.
QString premier(const ResultatControle& r) { return r.avertissements.empty() ? QString() : r.avertissements.front(); }

}  // namespace

// Each case breaks the valid entry in one respect and looks at the first warning only, so later
// warnings do not matter here. A new case must leave everything else valid, or an earlier check
// may answer in its place.
TEST(LiquidationChecks, EachFaultGivesItsMessage) {
    const struct {
        const char* cas;
        std::function<void(Entree&)> faute;
        const char* message;
    } cas[] = {
        {"no commitment chosen", [](Entree& e) { e.s.engagementChoisi = false; },
         "Sélectionnez un engagement ou cochez Sans engagement"},
        {"no supplier", [](Entree& e) { e.s.fournisseurChoisi = false; }, "Vous devez choisir un fournisseur"},
        {"amount zero", [](Entree& e) { e.s.montant = Currency(); },
         "Le montant de la liquidation doit être strictement positif"},
        {"amount negative", [](Entree& e) { e.s.montant = Montant("-5"); },
         "Le montant de la liquidation doit être strictement positif"},
        {"blank reference", [](Entree& e) { e.s.reference = QStringLiteral("   "); },
         "Vous devez préciser une référence"},
        {"no total or partial", [](Entree& e) { e.s.totaleOuPartielle = -1; },
         "Vous devez préciser si la liquidation est partielle ou totale"},
        {"market on an account outside procurement",
         [](Entree& e) {
             // The box has to be ticked for the market checks to apply; the callback then answers
             // that the account is not a procurement one.
             e.s.marcheCoche = true;
             e.compteMarche = false;
         },
         "Vous ne pouvez pas saisir des affectations de marché sur un compte qui n'est pas un compte de marché."},
        {"market on a line without account",
         [](Entree& e) {
             e.s.marcheCoche = true;
             e.lignes.GetLigne(0).compteId = -1;
         },
         "Un compte doit être indiqué."},
        {"market with a split of another total",
         [](Entree& e) {
             e.s.marcheCoche = true;
             e.s.etablissementEPCP = true;
             // Needed for the fault to survive: on a commitment a single split line is brought to
             // the amount, so the 90 would become 100 and the totals would agree.
             e.s.avecEngagement = false;
             e.split.Ajouter().SetMontant(Montant("90"));
         },
         "Le total des affectations de marché est différent du montant de la liquidation"},
        {"no budget line", [](Entree& e) { e.lignes.Clear(); },
         "Vous devez saisir au moins une ligne d'imputation budgétaire."},
        {"no account number", [](Entree& e) { e.lignes.GetLigne(0).codeCompte.clear(); },
         "Le compte des imputations n'est pas renseigné."},
        {"a line of zero",
         [](Entree& e) {
             // The added line gets no amount, while the first keeps 100, so the total still
             // matches and cannot be the fault reported. The new line has no account number
             // either, yet the message expected is the one about its amount.
             TUneLigneImputation& l = e.lignes.AddLigne();
             l.codeService = QStringLiteral("AP");
             l.codeDomaine = QStringLiteral("DOM1");
             l.codeActivite = QStringLiteral("ACT2");
             e.lignes.GetLigne(0).SetMontant(Montant("100"));
         },
         "Le montant de la ligne d'imputation AP - DOM1 - ACT2 est nulle."},
        {"lines of another total", [](Entree& e) { e.lignes.GetLigne(0).SetMontant(Montant("99.99")); },
         "Le total des imputations est différent du montant de la liquidation"},
        {"lines short of a split equal to the amount",
         [](Entree& e) {
             // The split of 100 equals the amount, so the market check has nothing to say. The
             // lines hold only 60, and the missing 40 must still be reported by the check on the
             // line total.
             e.s.marcheCoche = true;
             e.s.etablissementEPCP = true;
             e.s.avecEngagement = false;
             e.split.Ajouter().SetMontant(Montant("100"));
             e.lignes.GetLigne(0).SetMontant(Montant("60"));
             e.s.montant = Montant("100");
         },
         "Le total des imputations est différent du montant de la liquidation"},
        {"dematerialised supplier without invoice number", [](Entree& e) { e.s.fournisseurDematerialise = true; },
         "Le fournisseur utilise la dématérialisation des factures. Vous devez renseigner le N° de facture."},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        // A fresh entry for each case, so that faults do not add up. The unchanged entry is tested
        // after the loop: its success shows that the refusals come from the faults and not from
        // the starting data.
        Entree e;
        c.faute(e);
        const ResultatControle r = e.controler();
        EXPECT_FALSE(r.valide);
        EXPECT_EQ(premier(r), QString::fromUtf8(c.message));
    }
    // The valid entry passes.
    Entree e;
    EXPECT_TRUE(e.controler().valide);
}

TEST(LiquidationChecks, TheMarketBoxIsCheckedEvenAfterAnEarlierFault) {
    Entree e;
    e.s.fournisseurChoisi = false;
    e.s.marcheCoche = true;
    // With the box ticked, an empty list gives the market check its own message, different from
    // the one the ordinary check on budget lines gives.
    e.lignes.Clear();
    const ResultatControle r = e.controler();
    // Exactly two: the missing supplier stops the ordinary checks, so their message about missing
    // budget lines is not added to the market one. ASSERT rather than EXPECT, because the lines
    // below index the vector.
    ASSERT_EQ(r.avertissements.size(), 2u);
    EXPECT_EQ(r.avertissements[0], QStringLiteral("Vous devez choisir un fournisseur"));
    EXPECT_EQ(r.avertissements[1], QStringLiteral("La liste des imputations est vide."));
    // The focus stays on the first fault; the later market warning does not move it.
    EXPECT_EQ(r.focus, FocusControle::Fournisseur);
}

TEST(LiquidationChecks, ASingleSplitLineFollowsTheAmountOnACommitment) {
    Entree e;
    e.s.marcheCoche = true;
    e.s.etablissementEPCP = true;
    // Starts at 40 against an amount of 100, a gap that would be refused without a commitment.
    e.split.Ajouter().SetMontant(Montant("40"));
    EXPECT_TRUE(e.controler().valide);
    // The check does more than read: it writes the amount into the caller's split through the
    // pointer in s, turning 40 into 100.
    EXPECT_EQ(e.split.GetLigne(0).Montant(), Montant("100"));
}

// One entry goes through four calls in a row, each building on the state the previous one left, so
// the order of the steps and the running count of questions matter.
TEST(LiquidationChecks, AnInvoiceNumberAlreadyUsedAsksWhetherToChangeIt) {
    Entree e;
    e.s.noFacture = QStringLiteral("FA-1");
    e.unique = false;
    e.reponse = true;  // "Oui": change it
    ResultatControle r = e.controler();
    // Answering yes refuses the entry and sends the user back to the invoice number; answering no,
    // further down, lets the same number through.
    EXPECT_FALSE(r.valide);
    EXPECT_EQ(r.focus, FocusControle::NoFacture);
    ASSERT_EQ(e.questions.size(), 1u);
    EXPECT_EQ(e.questions[0],
              QStringLiteral("Ce numéro de facture a déjà été utilisé pour ce fournisseur. Voulez-vous le modifier ?"));
    e.reponse = false;  // "Non": keep it
    EXPECT_TRUE(e.controler().valide);
    // A past year asks nothing.
    e.s.exerciceCourant = false;
    // Yes would refuse the entry if the question were asked, so the success below shows that it
    // was not.
    e.reponse = true;
    EXPECT_TRUE(e.controler().valide);
    // One question from each of the first two calls, none from the third.
    EXPECT_EQ(e.questions.size(), 2u);
    // Accounts that differ refuse after everything else (the frame shows its own message).
    e.comptes = false;
    r = e.controler();
    EXPECT_FALSE(r.valide);
    // A refusal can come without any warning, so a caller has to test valide and not whether the
    // list is empty.
    EXPECT_TRUE(r.avertissements.empty());
}

TEST(LiquidationPickerFilters, ACommitmentNarrowsThePickerAndAccountsPairWithActivities) {
    // Each entry is a service, a domain and an activity. Domains 10 and 11 belong to the first
    // service, 5201; the entry of 5202 is there to show that a second service is not offered.
    const std::vector<LigneEngagementFiltre> engagement{{5201, 10, 100}, {5201, 11, 110}, {5202, 12, 120}};
    EXPECT_TRUE(ServiceOffert(true, engagement, 5201));
    EXPECT_FALSE(ServiceOffert(true, engagement, 5202));
    // Same service and same list as the line above, but without a commitment the list no longer
    // restricts anything.
    EXPECT_TRUE(ServiceOffert(false, engagement, 5202));
    EXPECT_TRUE(DomaineOffert(true, engagement, 11, QStringLiteral("D11")));
    EXPECT_FALSE(DomaineOffert(true, engagement, 13, QStringLiteral("D13")));
    // Refused for its code: no commitment applies here, so the absence of 13 from the list is not
    // the reason.
    EXPECT_FALSE(DomaineOffert(false, engagement, 13, QStringLiteral("OP-N-1")));
    EXPECT_TRUE(ActiviteOfferte(true, engagement, 10, 100, QStringLiteral("AP"), QStringLiteral("A100"), QString()));
    // Domain 10 and activity 110 both occur in the commitment, but in different entries: 110 goes
    // with 11. The pair is what counts.
    EXPECT_FALSE(ActiviteOfferte(true, engagement, 10, 110, QStringLiteral("AP"), QStringLiteral("A110"), QString()));
    // The rule works in both directions: 0CINT refuses 6063, and 6588 refuses 13EPS. An empty
    // activity or account restricts nothing yet. The 0DENR rule applies to service SRH only, which
    // is why AP may use 0DENR with 6063.
    const struct {
        const char *service, *activite, *compte;
        bool ok;
    } paires[] = {{"AP", "0CINT", "6588", true},   {"AP", "0CINT", "6063", false}, {"AP", "13EPS", "6588", false},
                  {"SRH", "0DENR", "6011", true},  {"SRH", "0DENR", "6063", false}, {"AP", "0DENR", "6063", true},
                  {"SRH", "0DENRX", "", true},     {"AP", "", "6588", true}};
    for (const auto& p : paires)
        EXPECT_EQ(ActiviteCompteCompatibles(QString::fromLatin1(p.service), QString::fromLatin1(p.activite),
                                            QString::fromLatin1(p.compte)),
                  p.ok)
            << p.service << " " << p.activite << " " << p.compte;
    // The grid: the commitment's first service and its pairs; otherwise the first line's service.
    EXPECT_TRUE(LigneGrilleOfferte(true, engagement, -1, 5201, 11, 110, "AP", "D11", "A110", "6063", ""));
    // 5202, 12 and 120 form a complete entry of the commitment, yet the row is refused because the
    // first entry's service, 5201, decides.
    EXPECT_FALSE(LigneGrilleOfferte(true, engagement, -1, 5202, 12, 120, "ALO", "D12", "A120", "6063", ""));
    // The third argument is the service of the first line already entered: 5201 shuts out 5202.
    // With -1, as in the next call, there is no such line and the same row is offered.
    EXPECT_FALSE(LigneGrilleOfferte(false, {}, 5201, 5202, 1, 1, "ALO", "D", "A", "6063", ""));
    EXPECT_TRUE(LigneGrilleOfferte(false, {}, -1, 5202, 1, 1, "ALO", "D", "A", "6063", ""));
    // This call and the next each change one code of the accepted row above, so the refusal can
    // only come from the domain code here and from the activity code there.
    EXPECT_FALSE(LigneGrilleOfferte(false, {}, -1, 5202, 1, 1, "ALO", "OP-N-1", "A", "6063", ""));
    EXPECT_FALSE(LigneGrilleOfferte(false, {}, -1, 5202, 1, 1, "ALO", "D", "0CEXP", "6063", ""));
}

namespace {

// One line of a document already entered: AP / DOM1 / ACT1 on account 6063 for 40.
struct LignesDocument {
    TImputationList lignes{BaseLiquidations()};
    // Only codes and the account number are set, no ids, because the cases describe their lines in
    // the same terms. This is the line the duplicate cases collide with.
    LignesDocument() {
        TUneLigneImputation& l = lignes.AddLigne();
        l.codeService = QStringLiteral("AP");
        l.codeDomaine = QStringLiteral("DOM1");
        l.codeActivite = QStringLiteral("ACT1");
        l.codeCompte = QStringLiteral("6063");
        l.SetMontant(Montant("40"));
    }
};

// One picked line with the result expected from each of the two checks. Amounts are kept as text
// and parsed by Montant in ligneDuCas; engagement is the part the commitment still holds on the
// line.
struct CasLigne {
    const char* cas;
    const char *service, *domaine, *activite, *compte, *montant, *disponible, *engagement;
    // -1 for a new line, otherwise the position of the line being changed. With 0 the document's
    // only line is not compared with itself, so keeping its codes is no duplicate.
    int indexEdite;
    const char* liquidation;  // the message of the liquidation's check, "" when it passes
    const char* dao;          // the DAO's
};

// Compared character by character, the two trailing spaces included. Only the DAO check is
// expected to give it; the liquidation check accepts the same line.
const char* const kSrh = "Le compte doit avoir comme racine \"6011\" pour le code service \"SRH\" et pour toute "
                         "activité commençant par \"ODENR\"  ";

// Cases about something other than duplicates use ACT2 or another code the document's line does
// not have, since a duplicate would give its own message. The account root is a prefix test: 60111
// passes for 6011.
const CasLigne kCasLignes[] = {
    {"no service", "", "DOM1", "ACT2", "6063", "10", "100", "0", -1, "Vous devez sélectionner un service",
     "Vous devez sélectionner un service"},
    {"no domain", "AP", "", "ACT2", "6063", "10", "100", "0", -1, "Vous devez sélectionner un domaine",
     "Vous devez sélectionner un domaine"},
    {"no activity", "AP", "DOM1", "", "6063", "10", "100", "0", -1, "Vous devez sélectionner une activité",
     "Vous devez sélectionner une activité"},
    {"no account", "AP", "DOM1", "ACT2", "", "10", "100", "0", -1, "Vous devez sélectionner un compte",
     "Vous devez sélectionner un compte"},
    {"amount zero", "AP", "DOM1", "ACT2", "6063", "0", "100", "0", -1, "Le montant doit être strictement positif",
     "Le montant doit être strictement positif"},
    {"amount negative", "AP", "DOM1", "ACT2", "6063", "-1", "100", "0", -1,
     "Le montant doit être strictement positif", "Le montant doit être strictement positif"},
    {"a new line on the first line's codes and account", "AP", "DOM1", "ACT1", "6063", "10", "100", "0", -1,
     "Cette ligne d'imputation existe déjà", "Cette ligne d'imputation existe déjà"},
    // The liquidation tells lines apart by their account too; the DAO by service, domain and activity.
    {"the first line's codes on another account", "AP", "DOM1", "ACT1", "6068", "10", "100", "0", -1, "",
     "Cette ligne d'imputation existe déjà"},
    {"the line itself, changed", "AP", "DOM1", "ACT1", "6063", "10", "100", "0", 0, "", ""},
    {"within the credit", "AP", "DOM1", "ACT2", "6063", "100", "100", "0", -1, "", ""},
    {"a cent over the credit", "AP", "DOM1", "ACT2", "6063", "100.01", "100", "0", -1,
     "Dépassement des crédits disponibles", "Dépassement des crédits disponibles"},
    // On a commitment the part it still holds on the line is no new consumption of the credit.
    {"over the credit, within it with the commitment's part", "AP", "DOM1", "ACT2", "6063", "150", "100", "50", -1,
     "", "Dépassement des crédits disponibles"},
    {"over the credit and the commitment's part", "AP", "DOM1", "ACT2", "6063", "150.01", "100", "50", -1,
     "Dépassement des crédits disponibles", "Dépassement des crédits disponibles"},
    {"no credit left, within the commitment's part", "AP", "DOM1", "ACT2", "6063", "50", "0", "50", -1, "",
     "Dépassement des crédits disponibles"},
    // An overrun is told before a duplicate in a DAO, after it in a liquidation.
    {"a duplicate over the credit", "AP", "DOM1", "ACT1", "6063", "500", "100", "0", -1,
     "Cette ligne d'imputation existe déjà", "Dépassement des crédits disponibles"},
    {"SRH with a 0DENR activity off 6011", "SRH", "DOM1", "0DENR1", "6063", "10", "100", "0", -1, "", kSrh},
    {"SRH with a 0DENR activity on 6011", "SRH", "DOM1", "0DENR1", "60111", "10", "100", "0", -1, "", ""},
    {"another service with a 0DENR activity", "AP", "DOM1", "0DENR1", "6063", "10", "100", "0", -1, "", ""},
    {"SRH with another activity", "SRH", "DOM1", "ACT2", "6063", "10", "100", "0", -1, "", ""},
};

// The result keeps the address of the list, so the list must outlive it. The two expected messages
// are not read here.
LigneSaisie ligneDuCas(const CasLigne& c, const TImputationList& lignes) {
    LigneSaisie l;
    l.codeService = QString::fromUtf8(c.service);
    l.codeDomaine = QString::fromUtf8(c.domaine);
    l.codeActivite = QString::fromUtf8(c.activite);
    l.numeroCompte = QString::fromUtf8(c.compte);
    l.montant = Montant(c.montant);
    l.disponible = Montant(c.disponible);
    l.disponibleEngagement = Montant(c.engagement);
    l.lignes = &lignes;
    l.indexEdite = c.indexEdite;
    return l;
}

}  // namespace

TEST(LiquidationLineChecks, EachFaultOfAPickedLineGivesItsMessageInTheDocumentsOrder) {
    // One document serves all the cases: ligneDuCas receives it as const, so running a check does
    // not change what the next case sees.
    LignesDocument d;
    for (const CasLigne& c : kCasLignes) {
        const LigneSaisie l = ligneDuCas(c, d.lignes);
        const ResultatLigne liquidation = ControlerLigneLiquidation(l);
        EXPECT_EQ(liquidation.message, QString::fromUtf8(c.liquidation)) << "liquidation: " << c.cas;
        // Tested in both directions: the flag is set with the overrun message and clear with any
        // other. For the duplicate of 500 on a credit of 100, the liquidation reports the
        // duplicate with the flag clear, while the DAO reports the overrun with the flag set.
        EXPECT_EQ(liquidation.depassement, liquidation.message == QStringLiteral("Dépassement des crédits disponibles"))
            << c.cas;
        const ResultatLigne dao = ControlerLigneDAO(l);
        EXPECT_EQ(dao.message, QString::fromUtf8(c.dao)) << "DAO: " << c.cas;
        EXPECT_EQ(dao.depassement, dao.message == QStringLiteral("Dépassement des crédits disponibles")) << c.cas;
    }
}

// An overrun carries by how much the line goes past the credit, the commitment's part taken off for a
// liquidation only: a user allowed to go past it is told that amount.
TEST(LiquidationLineChecks, AnOverrunCarriesItsAmount) {
    LignesDocument d;
    // For 150.01 on a credit of 100 with 50 held by the commitment, the liquidation is over by
    // 150.01 - 100 - 50 = 0.01 and the DAO by 150.01 - 100 = 50.01. In the last row the commitment
    // covers the whole 50, so the liquidation's overrun is zero.
    const struct {
        const char *montant, *disponible, *engagement, *liquidation, *dao;
    } cas[] = {
        {"100.01", "100", "0", "0.01", "0.01"},
        {"150.01", "100", "50", "0.01", "50.01"},
        {"50", "0", "50", "0", "50"},
    };
    for (const auto& k : cas) {
        // ACT2 keeps the line clear of the document's own: in a liquidation a duplicate is told
        // before an overrun. The expected messages stay blank because this test compares amounts
        // only.
        const CasLigne c{"", "AP", "DOM1", "ACT2", "6063", k.montant, k.disponible, k.engagement, -1, "", ""};
        const LigneSaisie l = ligneDuCas(c, d.lignes);
        EXPECT_EQ(ControlerLigneLiquidation(l).montantDepassement, Montant(k.liquidation)) << k.montant;
        EXPECT_EQ(ControlerLigneDAO(l).montantDepassement, Montant(k.dao)) << k.montant;
    }
}

