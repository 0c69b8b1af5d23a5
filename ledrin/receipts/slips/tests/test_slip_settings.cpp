// The cheque slips' parameters: each refusal of the input with its field, a save that inserts,
// updates and removes the kinds' rows as they are ticked, the Farpi account with its slips, and a
// refused save that leaves the base as it was.
#include <gtest/gtest.h>

#include "ledrin/receipts/slips/cheque_slips.h"
#include "ledrin/receipts/slips/slip_settings.h"
#include "ledrin/receipts/slips/tests/slip_settings_base.h"
#include "ledrin/receipts/tests/support_receipts.h"

using namespace receipts_test;
using namespace qor::ledrin::slips;

namespace {

// A ticked kind with its account and its limit, in the field order of ParametreBordereau.
ParametreBordereau Coche(long long compte, int nb) { return {true, compte, nb}; }

// Controler is static and looks at the input alone, so this test needs no base. Each row gives the
// message and the field that should receive the focus.
TEST(ParametresBordereaux, RefusalsAndTheirField) {
    using C = ChampBordereau;
    struct Cas {
        const char* nom;
        ParametresBordereaux p;
        const char* message;  // nullptr: accepted
        C champ;
    };
    // The three Farpi inputs build on one another so that each is wrong in one respect: no deposit
    // account, then a deposit account but a limit of 0, then a limit of 10 but account 7 shared
    // with the treasury.
    ParametresBordereaux farpiSansDepot;
    farpiSansDepot.supportFarpi = true;
    farpiSansDepot.farpi = Coche(7, 10);
    ParametresBordereaux farpiSansNombre = farpiSansDepot;
    farpiSansNombre.compteFarpiId = 5;
    farpiSansNombre.farpi.nbMax = 0;
    ParametresBordereaux farpiMemeCompte = farpiSansNombre;
    farpiMemeCompte.farpi.nbMax = 10;
    farpiMemeCompte.tresor = Coche(7, 10);
    // The braces follow the order treasury, card, postal, Farpi. The treasury limit is tried on
    // both sides of its bound, 200 accepted and 201 refused, while a postal limit of 10000 passes.
    // When two kinds share an account, the field named is that of the later kind.
    const Cas cas[] = {
        {"nothing ticked", {}, nullptr, C::CompteTresor},
        {"treasury without account", {{true, 0, 10}, {}, {}, {}}, "Vous devez renseigner le compte Trésor correspondant. ",
         C::CompteTresor},
        {"treasury without limit", {Coche(1, 0), {}, {}, {}}, "Le nombre maximum de chèques par bordereau Trésor doit être saisi",
         C::NbTresor},
        {"treasury over 200", {Coche(1, 201), {}, {}, {}}, "Le nombre maximum de chèques par bordereau Trésor doit être saisi",
         C::NbTresor},
        {"card without account", {{}, {true, 0, 5}, {}, {}}, "Vous devez renseigner le compte Carte correspondant. ",
         C::CompteCarte},
        {"card without limit", {{}, Coche(2, 0), {}, {}}, "Le nombre maximum par bordereau Carte Bancaire doit être saisi",
         C::NbCarte},
        {"postal without limit", {{}, {}, Coche(3, 0), {}}, "Le nombre maximum de chèques par bordereau CCP doit être saisi",
         C::NbCCP},
        {"card on the treasury account", {Coche(1, 10), Coche(1, 10), {}, {}},
         "Vous devez saisir des comptes de bordereaux chèques différents", C::CompteCarte},
        {"postal on the treasury account", {Coche(1, 10), {}, Coche(1, 10), {}},
         "Vous devez saisir des comptes de bordereaux chèques différents", C::CompteCCP},
        {"an unticked kind keeps no account", {Coche(1, 200), {false, 1, 0}, Coche(3, 10000), {}}, nullptr, C::CompteTresor},
        {"farpi without its deposit account", farpiSansDepot, "Vous devez renseigner les informations du compte Farpi.",
         C::DepotFarpi},
        {"farpi without limit", farpiSansNombre, "Vous devez renseigner les informations du compte Farpi.", C::NbFarpi},
        {"farpi on the treasury account", farpiMemeCompte, "Vous devez saisir des comptes de bordereaux chèques différents",
         C::CompteFarpi},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const auto r = TdmParametresBordereaux::Controler(c.p);
        // An accepted input must return no refusal at all; the field given in its row is a filler
        // and is not compared.
        if (!c.message) {
            EXPECT_FALSE(r.has_value());
            continue;
        }
        // Stops the test before r is dereferenced when a refusal is absent.
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->message, QString::fromUtf8(c.message));
        EXPECT_EQ(r->champ, c.champ);
    }
}

class ParametresBase : public BaseParametresBordereaux {};

// The steps run in sequence on one base, each starting from the rows the previous save left.
TEST_F(ParametresBase, SaveFollowsTheTicks) {
    TdmParametresBordereaux dm(*poste.dm, College());
    // The base starts with a treasury row alone, on kBanque with a limit of 10.
    ParametresBordereaux p = dm.Charger();
    EXPECT_TRUE(p.tresor.actif);
    EXPECT_EQ(p.tresor.compteCgId, kBanque);
    EXPECT_EQ(p.tresor.nbMax, 10);
    EXPECT_FALSE(p.carte.actif);
    EXPECT_FALSE(p.supportFarpi);

    // Treasury updated, card added: the treasury row keeps its id.
    p.tresor.nbMax = 25;
    p.carte = Coche(kCaisse, 4);
    dm.Enregistrer(p);
    // Lignes() shows each row as kind, payment account, limit and deposit account. The new card
    // row takes the same deposit account, 991, as the treasury row.
    EXPECT_EQ(Lignes(), QStringLiteral("BANC:%1:25:991,CARTE:%2:4:991").arg(kBanque).arg(kCaisse));
    // Still 1: the row was updated in place and not deleted and inserted again.
    EXPECT_EQ(Entier(QStringLiteral("SELECT BORDEREAU_CHEQUE_ID FROM BORDEREAUX_CHEQUES WHERE TYPE_BORDEREAU = 'BANC'")), 1);

    // Farpi on the agency's account 992, then the treasury unticked.
    p = dm.Charger();
    p.tresor.actif = false;
    p.supportFarpi = true;
    p.compteFarpiId = 992;
    // kBanque was the treasury's account until this save. It can go to Farpi because the treasury
    // is unticked in the same input, and an unticked kind does not count in the check for shared
    // accounts.
    p.farpi = Coche(kBanque, 30);
    dm.Enregistrer(p);
    EXPECT_EQ(Lignes(), QStringLiteral("CARTE:%1:4:991,FARPI:%2:30:992").arg(kCaisse).arg(kBanque));
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(FARPI, FARPI_ID) FROM AGENCES WHERE AGENCE_ID = '0750001A'")), "O992");
    TdmBordereaux slips(*poste.dm, College());
    EXPECT_TRUE(slips.IsSupportFarpi());
    // The Farpi row is the agency's: its tab shows and its run finds its limit.
    bool farpi = false;
    // The Farpi row may stand anywhere among the parameters, so the loop keeps a match once found.
    // It must bear the agency's id, not the college's.
    for (const TBordereauCheque& b : slips.ChargerParametres())
        farpi = farpi || (b.TypeBordereau == QLatin1String("FARPI") && b.EtablissementId == QLatin1String("0750001A") &&
                          b.NbChequesMax == 30 && b.CompteCgId == kBanque);
    EXPECT_TRUE(farpi);
    EXPECT_EQ(slips.LimiteBordereau(QStringLiteral("FARPI"), QStringLiteral("0750001A")), 30);
    const ParametresBordereaux relu = dm.Charger();
    EXPECT_TRUE(relu.supportFarpi);
    EXPECT_EQ(relu.compteFarpiId, 992);
    EXPECT_EQ(relu.farpi.nbMax, 30);

    // Farpi given up: its slips go with it.
    p = relu;
    // Clearing the support flag is enough: p.farpi still holds what was loaded, and its row goes
    // all the same.
    p.supportFarpi = false;
    dm.Enregistrer(p);
    EXPECT_EQ(Lignes(), QStringLiteral("CARTE:%1:4:991").arg(kCaisse));
    // COALESCE shows a null FARPI_ID as a dash, so "N-" proves both that the flag is off and that
    // the account is emptied.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(FARPI, COALESCE(FARPI_ID, '-')) FROM AGENCES WHERE AGENCE_ID = '0750001A'")),
              "N-");
    EXPECT_FALSE(poste.dm->InTransaction());
}

// Refusals found only in the base: nothing is written, the transaction is closed.
TEST_F(ParametresBase, RefusedSaveLeavesTheBase) {
    TdmParametresBordereaux dm(*poste.dm, College());
    const QString avant = Lignes();
    struct Cas {
        const char* nom;
        ParametresBordereaux p;
        const char* message;
    };
    // Controler has nothing against this input: the accounts differ and the limits are in range.
    // Only a look in the base tells that 991 does not belong to the agency.
    ParametresBordereaux farpiEtranger;
    farpiEtranger.tresor = Coche(kBanque, 50);
    farpiEtranger.supportFarpi = true;
    farpiEtranger.compteFarpiId = 991;  // the college's account, not the agency's
    farpiEtranger.farpi = Coche(kCaisse, 5);
    // The first two cases get past Controler and are refused during the save. The last one, with a
    // limit of 0, shows that Enregistrer applies the same check itself. The first two also change
    // the treasury limit to 50, so a partial write would show in Lignes().
    const Cas cas[] = {
        {"postal slips without a postal account", {Coche(kBanque, 50), {}, Coche(kCaisse, 5), {}},
         "Le R.I.B. doit être renseigné dans les paramètres de l'agence comptable."},
        {"farpi on another's deposit account", farpiEtranger, "Vous devez renseigner les informations du compte Farpi."},
        {"a check refusal", {Coche(kBanque, 0), {}, {}, {}}, "Le nombre maximum de chèques par bordereau Trésor doit être saisi"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // A save that returns normally is a failure here, hence the explicit ADD_FAILURE after the
        // call.
        try {
            dm.Enregistrer(c.p);
            ADD_FAILURE() << "accepted";
        } catch (const EBordereau& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.message));
        }
        // Checked after each case, so that a row or an open transaction left by one refusal is not
        // blamed on the next.
        EXPECT_EQ(Lignes(), avant);
        EXPECT_FALSE(poste.dm->InTransaction());
    }
    // Lignes() shows the slip rows alone, so the agency's flag is read separately.
    EXPECT_EQ(Texte(QStringLiteral("SELECT FARPI FROM AGENCES WHERE AGENCE_ID = '0750001A'")), "N");
}

}  // namespace
