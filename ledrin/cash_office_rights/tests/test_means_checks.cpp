// The payment-means dialog's checks as one table (76, 80/270, 78, 11, 81, 82, 134, 164/165, the
// deposit account's 134/268/150, 115, 113, 271/272), and the IBAN and BIC of a deposit account with
// the SEPA switch on judged as python3-stdnum judges them.
#include <gtest/gtest.h>

#include <QProcess>

#include "framework/message_dialog.h"
#include "ledrin/cash_office_rights/means_checks.h"

using namespace qor;
using namespace qor::ledrin::cash_office_rights;

namespace {

// The key follows from the RIB rule, with Z counted as 9: bank 30002, branch 00550 and account
// 00001578459 weigh 89, 15 and 3. The three products leave 59, 5 and 31 when divided by 97, and 97
// - 95 gives 02. The table's wrong key is this same RIB ending in 03.
const QString kRib = QStringLiteral("30002005500000157845Z02");  // a RIB whose key is right

// The smallest entry the checks accept on an offered account. Fields not set here keep the
// defaults of SaisieMoyen, so a change to those defaults reaches every row of the table.
SaisieMoyen M(const char* numero, const char* code = "CAI") {
    SaisieMoyen s;
    s.numeroCompte = QString::fromUtf8(numero);
    s.code = QString::fromUtf8(code);
    s.libelle = QStringLiteral("Moyen");
    return s;
}
// Fills every deposit field with an acceptable value, so that a row spoiling one of them gets the
// message of that field and not of another.
SaisieMoyen Depot(const char* numero, RibConnu connu = RibConnu::Nouveau) {
    SaisieMoyen s = M(numero, "DEP");
    s.libelleDepot = QStringLiteral("Compte de la régie");
    s.teneur = QStringLiteral("DRFIP");
    s.maximum = Currency::fromUnits(1500);
    s.rib = kRib;
    s.ribConnu = connu;
    return s;
}

// One row of the table: the entry, the means already in the list, and the message expected, 0
// standing for an accepted entry. The name is printed when the row fails, as the loop gives no
// other hint of which one it was.
struct Cas {
    const char* nom;
    SaisieMoyen saisie;
    std::vector<AutreMoyen> autres;
    int message;
};

TEST(ControleMoyens, Table) {
    ScriptedMessageDialog boite;
    ScopedMessageDialog portee(boite);
    // The flag set on 5121 alone makes its row answer 78, although no means of the list uses it.
    // 5113 has BORD without CHEQB, which is what lets 201 cheques through there and not on 5112.
    const std::vector<CompteMoyen> offerts = {{"5311", {"CAISS"}, false},      {"5112", {"BORD", "CHEQB"}, false},
                                              {"5113", {"BORD"}, false},       {"5151", {"DEPTR"}, false},
                                              {"5141", {"DEPCC"}, false},      {"5312", {"CAISS"}, false},
                                              {"5121", {}, true}};
    // Holds account 5311 with CAISS, so it serves two refusals: the same account under code C2
    // gives 78, while 5312, a free account that is also CAISS, gives 11.
    const AutreMoyen caisse{"CAISSE", "5311", {"CAISS"}, true, false};
    const AutreMoyen cheques{"CHQ", "5112", {"BORD", "CHEQB"}, true, false};
    auto cheque = [](int n, const char* compte = "5112") {
        SaisieMoyen s = M(compte, "CB");
        s.cheques = true;
        s.nbCheques = n;
        return s;
    };
    // Puts the same entry on the advances side. The deposit refused with 80 on receipts is then
    // refused with 270, the list of other means being unchanged.
    auto avances = [](SaisieMoyen s) {
        s.cote = QStringLiteral("MRRAV");
        s.typeHabilitation = QStringLiteral("RA");
        return s;
    };
    // Clears compteDepot and leaves the maximum to the row: 10 passes and 0 is still refused with
    // 150, so the maximum is required in this case too.
    auto ouverture = [](SaisieMoyen s, Currency max) {
        s.compteDepot = false;
        s.maximum = max;
        return s;
    };
    // Takes the entry by value and the field as a pointer to member, so one helper can spoil any
    // QString field without touching the entry another row starts from.
    auto champ = [](SaisieMoyen s, QString SaisieMoyen::*f, const char* v) {
        s.*f = QString::fromUtf8(v);
        return s;
    };
    // Each refused row breaks one rule, since a single message comes back. "caisse" is tried on
    // 5113, which is free, so that 82 comes from the code compared without regard to case and not
    // from the account. The count of cheques is tried on both sides of its limit, 200 and 201.
    const std::vector<Cas> cas = {
        {"accepted", M("5311"), {}, 0},
        {"account not offered", M("4011"), {}, 76},
        {"account of another authorisation", M("5121"), {}, 78},
        {"account of another means of the list", M("5311", "C2"), {caisse}, 78},
        {"second cash", M("5312", "C2"), {caisse}, 11},
        {"modify: account not checked again", [&] { SaisieMoyen s = M("5311", "CAISSE"); s.mode = 1; s.codeActuel = QStringLiteral("CAISSE"); s.numeroCompteActuel = QStringLiteral("5311"); return s; }(), {caisse}, 0},
        {"deposit on receipts after two means without one", Depot("5151"), {caisse, cheques}, 80},
        {"deposit on advances after two means without one", avances(Depot("5151")), {caisse, cheques}, 270},
        {"no code", M("5311", " "), {}, 81},
        {"code used, other case", M("5113", "caisse"), {caisse}, 82},
        {"no label", champ(M("5311"), &SaisieMoyen::libelle, " "), {}, 134},
        {"cheques ticked without a count", cheque(0), {}, 164},
        {"200 cheques", cheque(200), {}, 0},
        {"201 cheques on a bank-cheque account", cheque(201), {}, 165},
        {"201 cheques without CHEQB", cheque(201, "5113"), {}, 0},
        {"deposit accepted", Depot("5141"), {}, 0},
        {"deposit without its label", champ(Depot("5141"), &SaisieMoyen::libelleDepot, ""), {}, 134},
        {"deposit without holder", champ(Depot("5141"), &SaisieMoyen::teneur, "Nouvel intitulé"), {}, 268},
        {"deposit maximum 0", [&] { SaisieMoyen s = Depot("5141"); s.maximum = Currency(); return s; }(), {}, 150},
        {"opening with a maximum", ouverture(Depot("5151"), Currency::fromUnits(10)), {}, 0},
        {"opening without maximum", ouverture(Depot("5151"), Currency()), {}, 150},
        {"wrong RIB key", champ(Depot("5141"), &SaisieMoyen::rib, "30002005500000157845Z03"), {}, 115},
        {"RIB of another authorisation", Depot("5141", RibConnu::AutreRegie), {}, 113},
        {"free RIB of a Treasury account for a postal means", Depot("5141", RibConnu::LibreAutreType), {}, 272},
        {"free RIB of a postal account for a Treasury means", Depot("5151", RibConnu::LibreAutreType), {}, 271},
        {"free RIB of the same type", Depot("5151", RibConnu::LibreMemeType), {}, 0},
    };
    // The fourth argument leaves the SEPA checks off, so these rows need no IBAN or BIC. EXPECT
    // rather than ASSERT lets the remaining rows run after a failure.
    for (const auto& c : cas)
        EXPECT_EQ(ControlerMoyen(c.saisie, offerts, c.autres, false, QStringLiteral("M")).message, c.message) << c.nom;
    // Abroad the RIB has no key to check.
    EXPECT_TRUE(ControlerMoyen(champ(Depot("5141"), &SaisieMoyen::rib, "ABC"), offerts, {}, false, QStringLiteral("E")).Ok());
}

// What python3-stdnum says of an IBAN and of a BIC.
bool Stdnum(const char* module, const QString& valeur) {
    // The value travels as a program argument and is not pasted into the script, so its characters
    // cannot change the Python code. Only the module name is, and arg() replaces both places
    // marked %1.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QStringLiteral("import sys; from stdnum import %1; print(%1.is_valid(sys.argv[1]))")
                                       .arg(QString::fromLatin1(module)),
             valeur});
    EXPECT_TRUE(p.waitForFinished(30000));
    const QString sortie = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    // A Python without the module prints nothing on its standard output, which would otherwise
    // pass for False and make every refusal look right. The error text is shown instead.
    EXPECT_TRUE(sortie == QLatin1String("True") || sortie == QLatin1String("False")) << p.readAllStandardError().toStdString();
    return sortie == QLatin1String("True");
}

TEST(ControleMoyens, SepaIbanAndBicAsStdnumJudgesThem) {
    ScriptedMessageDialog boite;
    ScopedMessageDialog portee(boite);
    const std::vector<CompteMoyen> offerts = {{"5141", {"DEPCC"}, false}};
    // Valid pairs alternate with pairs where one side is wrong: a last digit changed (189 to 188,
    // 432 to 433), a BIC of 7 characters, a digit among the letters that open a BIC.
    const std::vector<std::pair<QString, QString>> cas = {
        {QStringLiteral("FR7630006000011234567890189"), QStringLiteral("BNPAFRPPXXX")},
        {QStringLiteral("FR76 3000 6000 0112 3456 7890 189"), QStringLiteral("PSSTFRPP")},
        {QStringLiteral("FR7630006000011234567890188"), QStringLiteral("BNPAFRPPXXX")},
        {QStringLiteral("DE89370400440532013000"), QStringLiteral("COBADEFFXXX")},
        {QStringLiteral("FR7630006000011234567890189"), QStringLiteral("BNPAFRP")},
        {QStringLiteral("FR7630006000011234567890189"), QStringLiteral("BNP1FRPPXXX")},
        {QStringLiteral("GB82WEST12345698765432"), QStringLiteral("NWBKGB2L")},
        {QStringLiteral("GB82WEST12345698765433"), QStringLiteral("NWBKGB2L")},
    };
    for (const auto& [iban, bic] : cas) {
        SaisieMoyen s = Depot("5141");
        s.iban = iban;
        s.bic = bic;
        QString sansBlancs = iban;
        sansBlancs.remove(QLatin1Char(' '));
        // Both must be valid, as one bad half is enough for the dialog to refuse. The entry itself
        // keeps its blanks, so an IBAN typed in groups of four has to be accepted by the check.
        const bool attendu = Stdnum("iban", sansBlancs) && Stdnum("bic", bic);
        const ResultatMoyen r = ControlerMoyen(s, offerts, {}, true, QStringLiteral("E"));
        EXPECT_EQ(r.Ok(), attendu) << iban.toStdString() << " " << bic.toStdString();
        if (!attendu) {
            // No catalogue number comes back here, unlike in the table: the refusal has already
            // gone through the message dialog, which is why a scripted one is installed above.
            EXPECT_EQ(r.message, kDejaSignale);
        }
    }
    EXPECT_FALSE(boite.Messages().empty());  // the refusals were told
}

}  // namespace
