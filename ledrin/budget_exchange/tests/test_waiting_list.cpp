// The list of the waiting entries by tab, selection and sort, read a page at a time, with its
// display rules; and the account lists of the detail windows by kind and year.
#include <gtest/gtest.h>

#include <QStringList>

#include "ledrin/budget_exchange/entries/waiting_entries.h"
#include "support_reception.h"

using namespace reception_test;
using qor::ledrin::budget_exchange::TdmVisuEcritureAttente;

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

struct Entree {
    const char* ref;
    const char* code;
    const char* etat;
    const char* nature;   // account number or "" (NULL)
    const char* liaison;  // idem
    long long fanum = 0, fantnum = 0;
    const char* frncert = "";
    const char* etsnum = "0750002B";
    bool validee = false;
    const char* ftrsoc = "";
};

void inserer(const Entree& e, long long id) {
    const auto compte = [](const char* n) {
        return *n ? QString::number(Compte(QString::fromLatin1(n))) : L("NULL");
    };
    Sql(QStringLiteral("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, SERVCODE, NCMPTE, MONTANT, "
                       "REFECRIT, ECRCOD, FANUM, FANTNUM, FRNCERT, ETAT_ECRITURE, REJET, COMPTE_PRISE_EN_CHARGE_ID, "
                       "COMPTE_LIAISON_ID, DATE_VALIDATION, FTRSOC, FGRSOC) VALUES (%1, '%2', 'A1', '6061', 100, '%3', '%4', "
                       "%5, %6, '%7', '%8', '', %9, %10, %11, '%12', 'DUPONT')")
            .arg(id)
            .arg(QString::fromLatin1(e.etsnum), QString::fromLatin1(e.ref), QString::fromLatin1(e.code))
            .arg(e.fanum ? QString::number(e.fanum) : L("NULL"), e.fantnum ? QString::number(e.fantnum) : L("NULL"),
                 QString::fromLatin1(e.frncert), QString::fromLatin1(e.etat), compte(e.nature), compte(e.liaison),
                 e.validee ? L("'2018-06-01'") : L("NULL"), QString::fromLatin1(e.ftrsoc)));
}

// The rows of the open list by a field's raw value.
QStringList lignes(TdmVisuEcritureAttente& dm, const char* champ = "TRI_REFERENCE") {
    auto& q = dm.QueryGrille();
    q.FetchAll();
    QStringList r;
    for (q.First(); !q.Eof(); q.Next()) r << q.FieldByName(QString::fromLatin1(champ)).AsString();
    return r;
}

class Liste : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        for (const char* n : {"60611", "60612", "4011", "4012", "7011", "4671"}) CreerCompte(QString::fromLatin1(n));
        const std::vector<Entree> entrees = {
            {"000000000001230000000000512", "MD", "", "60612", "4012", 1},
            {"000000000001240000000000513", "MD", "OK", "60611", "4011", 2, 0, "", "0750002B", false, "TIERS"},
            {"000000000001250000000000514", "AO", "RC", "", "4012", 3},
            {"000000000001260000000000515", "RG", "RA", "60611", "", 4},
            {"000000000001270000000000516", "MD", "OK", "60611", "4011", 5, 0, "", "0750002B", true},
            {"000000000001280000000000517", "MD", "OK", "60611", "4011", 6, 0, "", "0750001A"},
            {"RV1", "RV", "", "60611", "", 7, 1},
            {"00000000000310000000ORD1", "RC", "OK", "7011", "4671", 8},
            {"RM1", "RM", "RA", "7011", "", 9},
            {"AR1", "AR", "", "7011", "", 10, 8},
            {"MR1", "MR", "OK", "60611", "", 11, 1, "C1"},
            {"MR2", "MR", "OK", "60612", "", 12, 1, "C1"},
            {"MR3", "MR", "RC", "60612", "", 13, 2, "C2"},
            {"RR1", "RR", "", "7011", "", 14, 8, "C3"},
            {"MX1", "MX", "", "60611", "4011", 15},
            {"RX1", "RX", "", "7011", "", 16},
        };
        long long id = 900;
        for (const Entree& e : entrees) inserer(e, ++id);
    }
    Poste poste;
};

}  // namespace

// Each tab lists its kinds of the college that no validation has dated, as the selection asks;
// "Rejeté" lists both kinds of rejection.
TEST_F(Liste, TabsAndSelections) {
    TdmVisuEcritureAttente dm(*poste.dm, College());
    struct Cas {
        int onglet, selection;
        QStringList refs;
    };
    const QString md1 = L("000000000001230000000000512"), md2 = L("000000000001240000000000513"),
                  ao = L("000000000001250000000000514"), rg = L("000000000001260000000000515");
    const std::vector<Cas> cas = {
        {0, 0, {md1, md2, ao, rg}},
        {0, 1, {ao, rg}},
        {0, 2, {md2}},
        {0, 3, {md1}},
        {1, 0, {L("RV1")}},
        {2, 0, {L("00000000000310000000ORD1"), L("RM1")}},
        {2, 1, {L("RM1")}},
        {3, 0, {L("AR1")}},
        {3, 2, {}},
        {5, 0, {L("MX1")}},
        {6, 3, {L("RX1")}},
    };
    for (const Cas& c : cas) {
        dm.ChargerGrille(c.selection, 0, c.onglet);
        EXPECT_EQ(lignes(dm), c.refs) << c.onglet << "/" << c.selection;
        EXPECT_EQ(dm.OngletCourant(), c.onglet);
    }
}

// The sorts: by nature account then service, by link account; the reference and the document's
// number break ties, so pages of two rows give the whole list once, in order.
TEST_F(Liste, SortsReadByPages) {
    TdmVisuEcritureAttente dm(*poste.dm, College());
    dm.QueryGrille().SetPageSize(2);
    struct Cas {
        int tri;
        QStringList fanum;
    };
    for (const Cas& c : {Cas{0, {L("1"), L("2"), L("3"), L("4")}}, Cas{1, {L("3"), L("2"), L("4"), L("1")}},
                         Cas{2, {L("4"), L("2"), L("1"), L("3")}}}) {
        dm.ChargerGrille(0, c.tri, 0);
        EXPECT_EQ(dm.QueryGrille().RecordCount(), 2) << "first page only";
        EXPECT_EQ(lignes(dm, "FANUM"), c.fanum) << c.tri;
    }
}

// What the columns show: the reference's pieces, the nature account or the received number, the
// third party as O/N, the state's text; the re-imputations grouped by certificate and state.
TEST_F(Liste, DisplayRulesAndReimputationGroups) {
    TdmVisuEcritureAttente dm(*poste.dm, College());
    dm.ChargerGrille(0, 0, 0);
    auto& q = dm.QueryGrille();
    const auto texte = [&q](const char* champ) { return q.FieldByName(QString::fromLatin1(champ)).DisplayText(); };
    struct Cas {
        const char *bordereau, *mandat, *nature, *tiers, *etat;
    };
    const std::vector<Cas> cas = {{"0123", "00512", "60612", "N", "En attente"},
                                  {"0124", "00513", "60611", "O", "Confirmée"},
                                  {"0125", "00514", "6061", "N", "Rejet comptable"},
                                  {"0126", "00515", "60611", "N", "Rejet auto"}};
    q.First();
    for (const Cas& c : cas) {
        EXPECT_EQ(texte("BORDEREAU"), L(c.bordereau));
        EXPECT_EQ(texte("NUMERO_PIECE"), L(c.mandat));
        EXPECT_EQ(texte("NATURE"), L(c.nature));
        EXPECT_EQ(texte("TIERS"), L(c.tiers));
        EXPECT_EQ(texte("ETAT"), L(c.etat));
        q.Next();
    }
    dm.ChargerGrille(2, 0, 2);
    EXPECT_EQ(texte("BORDEREAU"), "031");
    EXPECT_EQ(texte("NUMERO_PIECE"), "ORD1");
    // Columns: the identifier first and hidden, the captions of the tab.
    const auto colonnes = TdmVisuEcritureAttente::Colonnes(0);
    EXPECT_EQ(colonnes.front().champ, "OPERATION_BUDGETAIRE_ID");
    EXPECT_FALSE(colonnes.front().visible);
    QStringList titres;
    for (const auto& c : colonnes)
        if (c.visible) titres << c.titre.trimmed();
    EXPECT_EQ(titres, (QStringList{"Bordereau", "Mandat", "Montant", "Origine", "Service", "Cpt.nature",
                                   "Cpt.liaison", "Fournisseur", "Cpt.paiement", "Tiers", "Etat", "Motif du rejet"}));
    for (int o = 0; o < 7; ++o) {
        dm.ChargerGrille(0, 0, o);
        for (int i = 0; i < static_cast<int>(TdmVisuEcritureAttente::Colonnes(o).size()); ++i)
            EXPECT_EQ(q.Fields(i).FieldName(), TdmVisuEcritureAttente::Colonnes(o)[static_cast<std::size_t>(i)].champ)
                << o;
    }

    // C1's two lines on the mandate make one row of 200; C2 derives from nothing listed; RR1 is a revenue.
    dm.ChargerGrille(0, 0, 4);
    QStringList groupes;
    for (q.First(); !q.Eof(); q.Next())
        groupes << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(texte("ECRCOD"), texte("FRNCERT"), texte("MONTANT"), texte("ETAT"), texte("SERVCODE"),
                            texte("NATURE"));
    EXPECT_EQ(groupes, (QStringList{"Mandat C1 200.00 Confirmée A1 60612", "Mandat C2 100.00 Rejet comptable A1 60611",
                                    "Recette C3 100.00 En attente A1 7011"}));
    dm.ChargerGrille(1, 0, 4);
    EXPECT_EQ(lignes(dm, "FRNCERT"), QStringList{"C2"});
}

// The account lists by kind and by year, with the item the list's row or the preferred number selects.
TEST(ListeComptes, AccountListsByKindAndYear) {
    PreparerBase();  // no account left but these
    for (const char* n : {"4089901", "4089902", "5159901", "5159902", "5419901", "4119901", "4189901", "6069901",
                          "6069902", "6079901"})
        CreerCompte(QString::fromLatin1(n), true);
    Sql("DELETE a FROM AUTORISE_COMPTE a WHERE a.COMPTE_REFERENCE_ID >= 990000");
    Sql("DELETE f FROM FONCTION_COMPTE f WHERE f.COMPTE_REFERENCE_ID >= 990000");
    const auto autoriser = [](const char* numero, const char* a) {
        Sql(QStringLiteral("INSERT IGNORE INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) SELECT "
                           "COMPTE_REFERENCE_ID, '%2' FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750002B' AND NUMERO = '%1'")
                .arg(QString::fromLatin1(numero), QString::fromLatin1(a)));
    };
    autoriser("4089901", "LIAIM");
    autoriser("4089902", "LIAIR");
    autoriser("5159901", "VIRCO");
    autoriser("5159901", "LIAIM");
    autoriser("5159902", "LIAIR");
    autoriser("4119901", "CREAG");
    autoriser("4189901", "CREAG");
    DonnerFonction(L("4089902"), L("VIRFD"));
    DonnerFonction(L("5419901"), L("DEPRG"));
    DonnerFonction(L("4089901"), L("CAP"));
    DonnerFonction(L("4189901"), L("PAR"));

    struct Cas {
        const char* code;
        bool courant;
        QStringList numeros;
    };
    const std::vector<Cas> cas = {
        {"MD", true, {"4089901", "5159901"}},
        {"AO", false, {"4089901", "5159901"}},  // in class 5 through VIRCO
        {"RC", true, {"4089902", "5159902"}},
        {"RC", false, {"5159902"}},             // without VIRFD
        {"RG", true, {"5419901"}},
        {"MX", true, {"4089901"}},
        {"RX", true, {"4189901"}},
        {"RE", true, {"4119901", "4189901"}},
        {"AE", false, {"4119901", "4189901"}},
    };
    Poste poste;
    for (const Cas& c : cas) {
        TdmVisuEcritureAttente dm(*poste.dm, College(c.courant));
        QStringList numeros;
        for (const auto& compte : dm.ComptesLiaison(L(c.code), {}, {}).comptes) numeros << compte.numero;
        EXPECT_EQ(numeros, c.numeros) << c.code << " " << c.courant;
    }
    {
        // A separate annex in a previous year: class 5 through VIRCO, the rest through LIAIR.
        qor::SessionContext annexe = College(false);
        annexe.typeStructure = 3;
        TdmVisuEcritureAttente dm(*poste.dm, annexe);
        QStringList numeros;
        for (const auto& compte : dm.ComptesLiaison(L("RM"), {}, {}).comptes) numeros << compte.numero;
        EXPECT_EQ(numeros, (QStringList{"4089902", "5159901"}));
    }
    TdmVisuEcritureAttente dm(*poste.dm, College());
    // The row's account and the preferred one: the later in number order stays selected.
    EXPECT_EQ(dm.ComptesLiaison(L("RE"), L("4189901"), L("4119901")).selection, 1);
    EXPECT_EQ(dm.ComptesLiaison(L("RE"), L("4119901"), L("9999")).selection, 0);
    EXPECT_EQ(dm.ComptesLiaison(L("MD"), L("5159901"), L("4089901")).selection, 0) << "preferred only for RE and AE";
    EXPECT_EQ(dm.ComptesLiaison(L("MD"), {}, L("9999")).selection, -1);
    const auto nature = dm.ComptesNature(L("60699"), L("6069902"));
    ASSERT_EQ(nature.comptes.size(), 2u);
    EXPECT_EQ(nature.comptes[1].Texte(), "6069902 - Compte 6069902");
    EXPECT_EQ(nature.selection, 1);
    EXPECT_TRUE(dm.ComptesNature(L("60_9"), {}).comptes.empty()) << "the received number is no pattern";

    // Payment accounts: the moved ones with a payment function; a previous year's by payment mode.
    DonnerFonction(L("5159901"), L("PMTO"));
    DonnerFonction(L("5159902"), L("PMTC"));
    DonnerFonction(L("5159902"), L("TRESO"));
    Sql("INSERT INTO COMPTES_MOUVEMENTES (ETAB_ID, COMPTE_CG_ID) SELECT 2, COMPTE_CG_ID FROM COMPTES_CG "
        "WHERE NUMERO IN ('5159901', '5159902', '4089901')");
    const auto numeros = [](const TdmVisuEcritureAttente::ListeComptes& l) {
        QStringList r;
        for (const auto& c : l.comptes) r << c.numero;
        return r;
    };
    EXPECT_EQ(numeros(dm.ComptesPaiement(false, {})), (QStringList{"5159901", "5159902"}));
    TdmVisuEcritureAttente precedent(*poste.dm, College(false));
    EXPECT_EQ(numeros(precedent.ComptesPaiement(true, {})), QStringList{"5159901"});
    const auto cap = precedent.ComptesPaiement(false, L("4089901"));
    EXPECT_EQ(numeros(cap), QStringList{"4089901"});
    EXPECT_EQ(cap.selection, 0);
    Sql("DELETE FROM COMPTES_MOUVEMENTES");
}

// A rejected entry says why beside its state, whoever rejected it; a reason left on a confirmed entry
// says nothing.
TEST_F(Liste, ARejectionShowsItsReason) {
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET REJET = 'I' WHERE ECRCOD = 'RG'");
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET REJET = 'A' WHERE ECRCOD = 'AO'");
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET REJET = 'D' WHERE ECRCOD = 'MD' AND ETAT_ECRITURE = 'OK'");
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET REJET = 'R', MONTANT_SUR_EXTOURNE = 10 WHERE ECRCOD = 'RM'");
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET REJET = 'A' WHERE REFECRIT = 'MR3'");
    TdmVisuEcritureAttente dm(*poste.dm, College());
    struct Cas {
        int onglet;
        const char* ecrcod;
        const char* motif;
    };
    for (const Cas& c : {Cas{0, "RG", "Mauvaise imputation"}, Cas{0, "AO", "Autre"}, Cas{0, "MD", ""},
                         Cas{2, "RM", "Pièce d'origine absente"}, Cas{4, "Mandat", "Autre"}}) {
        dm.ChargerGrille(0, 0, c.onglet);
        auto& q = dm.QueryGrille();
        q.FetchAll();
        QStringList motifs;
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName(L("ECRCOD")).DisplayText() == L(c.ecrcod)) motifs << q.FieldByName(L("MOTIF")).DisplayText();
        ASSERT_FALSE(motifs.isEmpty()) << c.ecrcod;
        EXPECT_TRUE(motifs.contains(L(c.motif))) << c.ecrcod << ": " << motifs.join(L("|")).toStdString();
        if (!*c.motif) {
            EXPECT_EQ(motifs.count(QString()), motifs.size()) << "a confirmed mandate says no reason";
        }
    }
    for (int o = 0; o < 7; ++o) {
        bool vu = false;
        for (const auto& col : TdmVisuEcritureAttente::Colonnes(o))
            if (col.champ == L("MOTIF")) vu = col.visible && !col.titre.isEmpty();
        EXPECT_TRUE(vu) << o;
    }
}

// The mandate's window says what the validation will do with the payment: written at once on an
// account for other means of payment (5151), waiting to be received on a bank account (5120); on a
// previous year's base always at once.
TEST_F(Liste, APaymentAccountTellsItsRoad) {
    CreerCompte(L("5151"), true);
    CreerCompte(L("5120"), true);
    DonnerFonction(L("5151"), L("PMTO"));
    DonnerFonction(L("5120"), L("PMTD"));
    TdmVisuEcritureAttente dm(*poste.dm, College());
    EXPECT_EQ(dm.RoutePaiement(Compte(L("5151"))), TdmVisuEcritureAttente::kPaiementImmediat);
    EXPECT_EQ(dm.RoutePaiement(Compte(L("5120"))), TdmVisuEcritureAttente::kPaiementEnAttente);
    EXPECT_EQ(dm.RoutePaiement(-1), QString());
    TdmVisuEcritureAttente ancien(*poste.dm, College(false));
    EXPECT_EQ(ancien.RoutePaiement(Compte(L("5120"))), TdmVisuEcritureAttente::kPaiementImmediat);
    EXPECT_TRUE(TdmVisuEcritureAttente::kPaiementEnAttente.contains(L("« Réception des paiements »")));
}
