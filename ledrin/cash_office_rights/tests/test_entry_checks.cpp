// The checks of an authorisation's entry that need no base, as the OK button runs them: the period
// of a temporary authorisation, each side's amounts and periods, the service, the means of payment
// and natures an authorisation must hold; and the message refusing a régisseur already in office.
#include <gtest/gtest.h>

#include <functional>

#include "framework/business_objects_cash_office.h"
#include "ledrin/cash_office_rights/entry_checks.h"

using namespace qor;
using namespace qor::ledrin::cash_office_rights;

namespace {

Currency E(int euros) { return Currency::fromUnits(euros); }
// The working date given to each entry. The rules on the start date compare with it and not with
// the system clock, so the results do not change with the day of the run.
const QDate kJour(2018, 6, 15);

// Adds one usable means of payment for a side (RR, RA or RRA) with its function code, which is
// what the rules on cash, cards and deposits look at.
void Moyen(THabilVavuv& h, const QString& cote, const QString& fonction) {
    TMoyenReglement& m = h.MoyenReglements().AddMoyenReglement();
    m.SetUTILISABLE(QStringLiteral("O"));
    m.SetAVANCE_RECETTE(cote);
    // The functions hang on the account, so the account has to exist first; each is created only
    // if the new means came without it.
    if (!m.Compte()) m.CreerCompte();
    if (!m.Compte()->Fonctions()) m.Compte()->CreerFonctions();
    m.Compte()->Fonctions()->Fonction(0).SetFONCTION_ID(fonction);
}

// A mixed authorisation that passes every check: one mixed cash means, one nature of each kind.
struct Cas {
    // The checks read two sources: what was typed in the window, here, and the lists of means and
    // natures held by the authorisation object below.
    SaisieHabilitation saisie;
    THabilVavuv habilitation;
    Cas() {
        // Creation is the stricter mode: a start before the working date is refused here and
        // accepted in modification.
        saisie.mode = mdCreation;
        saisie.etablissementId = QStringLiteral("0750002B");
        saisie.objet = QStringLiteral("CANTINE");
        saisie.regisseur = QStringLiteral("DURAND");
        saisie.grade = QStringLiteral("Adjoint");
        saisie.type = QStringLiteral("RRA");
        saisie.dateTravail = kJour;
        saisie.recettesMensuelles = E(1000);
        saisie.encaisseMax = E(500);
        saisie.depensesMensuelles = E(300);
        // Exactly twice the monthly expenses of 300, the highest advance accepted, so one cent
        // more is enough to be refused.
        saisie.avance = E(600);
        saisie.texteService = QStringLiteral(" - Tous les services");
        // The codes a typed service is checked against: "6AB - Restauration" passes and "XYZ -
        // Inconnu" gives 15. The default text above has no code before its dash and passes as all
        // services.
        saisie.codesServices = {QStringLiteral("ABC"), QStringLiteral("6AB")};
        Moyen(habilitation, QStringLiteral("RRA"), QStringLiteral("CAISS"));
        habilitation.NaturesRecettes().AddNature().SetUTILISABLE(QLatin1Char('O'));
        habilitation.NaturesDepenses().AddNature().SetUTILISABLE(QLatin1Char('O'));
    }
};

// The type chosen in the window, which turns the mixed means into means of that side.
void Type(Cas& c, const char* type) {
    c.saisie.type = QString::fromLatin1(type);
    // Without this step the cash means would stay marked RRA under a one-sided type. Rules
    // expected to pass go through here, while a rule refused earlier, such as the float equal to
    // the cash held, can set the type alone.
    c.habilitation.MoyenReglements().AppliquerTypeHabil(c.saisie.type);
}

struct Regle {
    const char* nom;
    // Makes the one change under test to an otherwise valid entry.
    std::function<void(Cas&)> changer;
    int message;            // 0: accepted, unless `texte` is given
    // Left empty for numbered refusals and for accepted entries; only the two date rules that
    // answer with a sentence fill it.
    const char* texte = "";
};

TEST(EntryChecks, FirstFailingRuleOfTheOkButton) {
    // Limits are tested from both sides: 364 days pass and 365 give 25; a float of 499.99 passes
    // and 500 gives 29. Some rows also fix the order of the checks: with both expenses and advance
    // at 0 the answer is 36, so the expenses are looked at before the advance.
    const Regle regles[] = {
        {"valid mixed authorisation", [](Cas&) {}, 0},
        {"no establishment", [](Cas& c) { c.saisie.etablissementId.clear(); }, 99},
        {"no object", [](Cas& c) { c.saisie.objet.clear(); }, 23},
        {"no régisseur", [](Cas& c) { c.saisie.regisseur = QStringLiteral("  "); }, 248},
        {"no grade", [](Cas& c) { c.saisie.grade.clear(); }, 24},
        {"transferred: only the grade of the general tab",
         [](Cas& c) { c.saisie.transferee = true; c.saisie.objet.clear(); c.saisie.grade = QStringLiteral(" "); }, 24},
        {"transferred without object is accepted", [](Cas& c) { c.saisie.transferee = true; c.saisie.objet.clear(); }, 0},
        {"364 days accepted",
         [](Cas& c) { c.saisie.temporaire = true; c.saisie.debut = kJour; c.saisie.fin = kJour.addDays(364); }, 0},
        {"365 days refused",
         [](Cas& c) { c.saisie.temporaire = true; c.saisie.debut = kJour; c.saisie.fin = kJour.addDays(365); }, 25},
        {"end equal to start",
         [](Cas& c) { c.saisie.temporaire = true; c.saisie.debut = kJour; c.saisie.fin = kJour; }, 0,
         "La date de fin de la régie doit être strictement supérieure à la date de début."},
        {"creation: start before the working date",
         [](Cas& c) { c.saisie.temporaire = true; c.saisie.debut = kJour.addDays(-1); c.saisie.fin = kJour.addDays(10); }, 0,
         "La date de début de la régie doit être postérieure ou égale à la date du jour."},
        {"modification: start before the working date accepted",
         [](Cas& c) {
             c.saisie.mode = mdModification;
             // The same dates as the row above, 14 to 25 June, so the mode alone explains the
             // different result.
             c.saisie.temporaire = true; c.saisie.debut = kJour.addDays(-1); c.saisie.fin = kJour.addDays(10);
         }, 0},
        {"no monthly receipts", [](Cas& c) { c.saisie.recettesMensuelles = E(0); }, 26},
        {"no cash held", [](Cas& c) { c.saisie.encaisseMax = E(0); }, 27},
        {"mixed: float other than 0", [](Cas& c) { c.saisie.fondsCaisse = Currency::fromRaw(100); }, 35},
        {"receipts: float equal to the cash held",
         [](Cas& c) { c.saisie.type = QStringLiteral("RR"); c.saisie.fondsCaisse = E(500); }, 29},
        {"receipts: float 0 accepted", [](Cas& c) { Type(c, "RR"); }, 0},
        {"receipts: float just below the cash held",
         [](Cas& c) { Type(c, "RR"); c.saisie.fondsCaisse = E(500) - Currency::fromRaw(100); }, 0},
        {"receipts period 0", [](Cas& c) { c.saisie.periodiciteRecettes = 0; }, 33},
        {"receipts period 32", [](Cas& c) { c.saisie.periodiciteRecettes = 32; }, 33},
        {"no monthly expenses", [](Cas& c) { c.saisie.depensesMensuelles = E(0); c.saisie.avance = E(0); }, 36},
        {"no advance", [](Cas& c) { c.saisie.avance = E(0); }, 30},
        {"advance twice the expenses accepted", [](Cas& c) { c.saisie.avance = E(600); }, 0},
        {"advance one cent more", [](Cas& c) { c.saisie.avance = E(600) + Currency::fromRaw(100); }, 31},
        {"advances period 0", [](Cas& c) { c.saisie.periodiciteAvances = 0; }, 34},
        {"listed service", [](Cas& c) { c.saisie.texteService = QStringLiteral("6AB - Restauration"); }, 0},
        {"unknown service", [](Cas& c) { c.saisie.texteService = QStringLiteral("XYZ - Inconnu"); }, 15},
        {"receipts only: no receipt means",
         [](Cas& c) {
             c.saisie.type = QStringLiteral("RR");
             // The mixed cash of the base case has to go first, so that the advance means added
             // next is the only one left.
             c.habilitation.MoyenReglements().SupprimerTout();
             Moyen(c.habilitation, QStringLiteral("RA"), QStringLiteral("CAISS"));
         }, 155},
        {"mixed: a receipt means and an advance means suffice, but the cash must be mixed",
         [](Cas& c) {
             c.habilitation.MoyenReglements().SupprimerTout();
             // Each side now has a means, which gets past the check behind 155, but the cash
             // covers receipts only, so a mixed authorisation is still refused with 123.
             Moyen(c.habilitation, QStringLiteral("RR"), QStringLiteral("CAISS"));
             Moyen(c.habilitation, QStringLiteral("RA"), QStringLiteral("CHEQB"));
         }, 123},
        {"no cash means",
         [](Cas& c) {
             c.habilitation.MoyenReglements().SupprimerTout();
             // A mixed cheque serves both sides, leaving the lack of cash as the only reason for
             // 123.
             Moyen(c.habilitation, QStringLiteral("RRA"), QStringLiteral("CHEQB"));
         }, 123},
        {"receipt card without a receipt deposit", [](Cas& c) { Moyen(c.habilitation, QStringLiteral("RR"), QStringLiteral("CBR")); }, 250},
        {"receipt card with a receipt deposit",
         [](Cas& c) {
             Moyen(c.habilitation, QStringLiteral("RR"), QStringLiteral("CBR"));
             // The deposit is what lifts refusal 250 of the row above; the base case's mixed cash
             // is still there, so the cash rule passes too.
             Moyen(c.habilitation, QStringLiteral("RR"), QStringLiteral("DEPTR"));
         }, 0},
        {"no expense nature", [](Cas& c) { c.habilitation.NaturesDepenses().SupprimerTout(); }, 269},
        {"no receipt nature", [](Cas& c) { c.habilitation.NaturesRecettes().SupprimerTout(); }, 129},
        {"advances only need no receipt nature",
         [](Cas& c) { Type(c, "RA"); c.habilitation.NaturesRecettes().SupprimerTout(); }, 0},
    };
    for (const Regle& r : regles) {
        // A fresh entry for each rule, so that no change leaks into the next one.
        Cas cas;
        r.changer(cas);
        const Refus refus = ControlerSaisie(cas.saisie, cas.habilitation);
        EXPECT_EQ(refus.message, r.message) << r.nom;
        // Number and sentence are both compared, so a refusal by number must leave the text empty
        // and an accepted entry must return neither.
        EXPECT_EQ(refus.texte, QString::fromUtf8(r.texte)) << r.nom;
    }
}

// The code is what stands before the dash, or the whole line when there is no label. Digits are
// allowed, as in 6AB; an empty code or one with another sign, as in A+C, gives an empty string.
TEST(EntryChecks, ServiceCodeOfAComboLine) {
    EXPECT_EQ(ExtraireCodeService(QStringLiteral("ABC - Libellé")), "ABC");
    EXPECT_EQ(ExtraireCodeService(QStringLiteral(" - Tous les services")), "");
    EXPECT_EQ(ExtraireCodeService(QStringLiteral("A+C - Faux")), "");
    EXPECT_EQ(ExtraireCodeService(QStringLiteral("6AB")), "6AB");
}

// Asking for one side gives 39 or 40 when the existing authorisation covers that side, mixed
// included, and 304 or 303 when it covers only the other. Asking for a mixed one follows the
// existing type: 39 for receipts, 40 for advances, 41 for mixed.
TEST(EntryChecks, RegisseurAlreadyInOffice) {
    struct Ligne { const char *type, *existant; int message; };
    for (const Ligne& l : {Ligne{"RR", "RR", 39}, Ligne{"RR", "RRA", 39}, Ligne{"RR", "RA", 304}, Ligne{"RA", "RA", 40},
                           Ligne{"RA", "RRA", 40}, Ligne{"RA", "RR", 303}, Ligne{"RRA", "RR", 39}, Ligne{"RRA", "RA", 40},
                           Ligne{"RRA", "RRA", 41}})
        EXPECT_EQ(MessageRegisseurUtilise(QString::fromLatin1(l.type), QString::fromLatin1(l.existant)), l.message)
            << l.type << " / " << l.existant;
}

}  // namespace
