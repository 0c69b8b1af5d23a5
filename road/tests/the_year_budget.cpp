// The year's budget stops: the budget prepared outside the suite received, the budget decisions voted
// and validated before the commitments.
#include <QDir>

#include "framework/message_dialog.h"
#include "pilvo/budget/available_credit.h"
#include "pilvo/budget_decisions/decision_entry.h"
#include "pilvo/budget_decisions/decision_management.h"
#include "pilvo/budget_decisions/operation_code.h"
#include "pilvo/budget_decisions/reception/budget_reception.h"
#include "pilvo/budget_decisions/reception/tests/reception_fixture.h"
#include "pilvo/expenses/commitments/commitments.h"
#include "road/tests/the_year.h"

namespace qor::road::annee {

namespace {

namespace decisions = pilvo::budget_decisions;
namespace reception = pilvo::budget_reception;
using reception_test::c;
using reception_test::n;

// The college whose budget the year receives. The demonstration gives COLLEGE VICTOR HUGO general
// accounts (entries, a payment, direct debits) but no budget in the budget program: no service, no
// budget line, no initial-budget operation. The agency's budget is there already, voted and
// executed by the demonstration's documents, and the year's commitments run on it; so the year's
// reception is the college's first one, of its executory budget, and leaves the agency's as it is.
const QString kCollege = QStringLiteral("0750003C");

// One budget line of the archive: service, domain, activity, account (revenues only), amount.
using LignePrevue = reception_test::Ligne;
// The college's budget as the preparation voted it: expenses and revenues balanced at 30 000.00.
const LignePrevue kDepenses[] = {{"AP", "ENSEIG", "13MAT", "", "6512.40"},
                                 {"VE", "0", "0", "", "2315.75"},
                                 {"ALO", "0", "0", "", "21171.85"}};
const LignePrevue kRecettes[] = {{"AP", "0", "0", "7067", "5850.00"},
                                 {"ALO", "0", "2DEPT", "7442", "24150.00"}};

template <std::size_t N>
Currency Somme(const LignePrevue (&lignes)[N]) {
    Currency t;
    for (const auto& l : lignes) t += Euros(l.montant);
    return t;
}

// The archive the budget-preparation program leaves for the college in its transfer folder: its
// dBase tables written one by one, then zipped under the name the reception looks for.
QString ArchiveDuCollege(const QString& tables, const QString& dossier) {
    QDir().mkpath(tables);
    QDir().mkpath(dossier);
    const auto ecrire = [&](const char* nom, const std::vector<dbf::DbfField>& champs,
                            const std::vector<QStringList>& lignes) {
        reception_test::ecrire(tables, QString::fromLatin1(nom), champs, lignes);
        return QString::fromLatin1(nom);
    };
    const auto lignes = [](const auto& prevues) {
        std::vector<QStringList> r;
        for (const LignePrevue& l : prevues)
            r.push_back({QString::fromLatin1(l.service), QString::fromLatin1(l.domaine),
                         QString::fromLatin1(l.activite), QString::fromLatin1(l.compte),
                         QString::fromLatin1(l.montant), QStringLiteral("G"), QStringLiteral("1")});
        return r;
    };
    const std::vector<dbf::DbfField> budget{c("SERVNUM", 10), c("DOMNUM", 10), c("ACTINUM", 10),
                                            c("NCMPTE", 10),  n("BUDM"),       c("SERVGS", 1),
                                            c("ORDRE", 3)};
    const std::vector<dbf::DbfField> plan{c("NCMPTE", 10), c("LCMPTE", 30), c("RESERVE", 1)};
    // The college's identity as the demonstration knows it: the reception writes it into its row.
    const QStringList fichiers{
        ecrire("PREPBUD.DBF",
               {c("ZTRETAB", 8), {QStringLiteral("ZTRANEX"), 'D', 8, 0}, c("ZTRRAUT", 1), c("ZTRTYPE", 2)},
               {{kCollege, QStringLiteral("2018-01-01"), QStringLiteral("A"), QStringLiteral("R2")}}),
        ecrire("ETABLISSEMENTS.DBF",
               {c("ETABLI_ID", 8), n("TYPESTRUC", 1, 0), c("PATRONYME", 40), c("ADRESSE1"), c("ADRESSE2"),
                c("CODE_POST", 5), c("VILLE"), c("TELEPHONE"), c("TELECOPIE"), c("EMAIL"), c("EPCP", 1),
                c("NCHEFETAB"), c("NOMAGCOMP"), c("LIBAGCOMP"), c("TYPANNEXE", 3), c("NOMMINIST", 60),
                c("LIBACADEM"), c("COLLECRAT"), c("LIBCOLRAT")},
               {{kCollege, QStringLiteral("2"), QStringLiteral("COLLEGE VICTOR HUGO"),
                 QStringLiteral("27 rue de Sévigné"), QString(), QStringLiteral("75003"),
                 QStringLiteral("PARIS"), QStringLiteral("0140000003"), QString(), QString(),
                 QStringLiteral("N"), QStringLiteral("M. GARNIER"), QStringLiteral("M. DUPONT"),
                 QStringLiteral("Agent comptable"), QString(),
                 QStringLiteral("Ministère de l'Education nationale"), QStringLiteral("Paris"),
                 QStringLiteral("DEPARTEMENT"), QStringLiteral("Ville de Paris")}}),
        ecrire("BUD_ANNEXES.DBF",
               {c("ETAB_ID", 8), c("ETABLI_ID", 8), c("ACTICODE", 10), c("ACTILIB", 40), c("PATRONYME", 40)},
               {}),
        ecrire("PC_SERV.DBF",
               {c("SERVCODE", 10), c("SERVLIB", 40), c("SERVPDEF", 1), c("SERVGS", 1), c("SERVSTOC", 1)},
               {{"AP", "Activités pédagogiques", "O", "G", "N"},
                {"VE", "Vie de l'élève", "O", "G", "N"},
                {"ALO", "Administration et logistique", "O", "G", "N"}}),
        ecrire("FBSERV.DBF", {c("SERVNUM", 10), c("SERVDR", 1)},
               {{"AP", "D"}, {"AP", "R"}, {"VE", "D"}, {"ALO", "D"}, {"ALO", "R"}}),
        ecrire("PC_DOMAINE.DBF",
               {c("DOMCODE", 10), c("DOMLIB", 40), c("DOMPDEF", 1), c("TYPE_UTIL", 1), c("RESERVE", 1)},
               {{"0", "Domaine général", "O", "", "N"}, {"ENSEIG", "Enseignement général", "N", "", "N"}}),
        ecrire("PC_ACTIVITE.DBF",
               {c("ACTICODE", 10), c("ACTILIB", 40), c("ACTISUBDIV", 1), c("ACTIPDEF", 1), c("TYPE_UTIL", 1),
                c("RESERVE", 1)},
               {{"0", "Activité générale", "N", "O", "", "N"},
                {"13MAT", "Matériel pédagogique", "N", "N", "", "N"},
                {"2DEPT", "Dotation du département", "N", "N", "", "N"}}),
        ecrire(
            "PLAN.DBF", plan,
            {{"7067", "Participations des familles", "N"}, {"7442", "Subventions de la collectivité", "N"}}),
        ecrire("PLANC.DBF", plan, {}),
        ecrire("FBDEP.DBF", budget, lignes(kDepenses)),
        ecrire("FBREC.DBF", budget, lignes(kRecettes)),
        // The college follows no procurement forecast: its three files travel empty.
        ecrire("PREVISION.DBF", {c("CODE_RUB", 10), c("PROC_ACHAT", 10), n("SEUIL_EPCP")}, {}),
        ecrire("RUBRIQUE.DBF", {c("CODE", 8), c("LIBELLE", 30), c("CATEGORIE", 1)}, {}),
        ecrire("PROCEDURES.DBF", {c("CODE", 15), c("LIBELLE", 60), c("PREDEFINI", 1)}, {}),
    };
    const QString zip = QDir(dossier).filePath(reception::NomArchive(kCollege, 2018, true));
    zip::ZipFiles(zip, tables, fichiers);
    return zip;
}

// What a preview does in the headless mode: printed into the run's print folder; the PDF, empty
// when nothing was printed.
QString Imprimer(report::Report& r) {
    const auto doc = r.render();
    return report::runHeadless(r, *doc, *report::headless());
}

// A budget line's counters the stops compare: the credit voted and what is still available on it
// (the expense formula every screen of the budget program reads).
struct EtatLigne {
    Currency budgetise, disponible;
};
EtatLigne LireLigne(db::Connection& base, int imputation) {
    auto q = db::OpenStatement(
        base,
        QStringLiteral("SELECT BUDGETISE, ") +
            pilvo::budget::DisponibleSQL(pilvo::budget::FormuleDisponible::Depense, QString(), false) +
            QStringLiteral(" FROM IMPUTATIONS WHERE IMPUTATION_ID = :I"),
        {{QStringLiteral("I"), imputation}});
    if (q->Eof()) {
        ADD_FAILURE() << "no budget line " << imputation;
        return {};
    }
    return {q->Fields(0).AsCurrency(), q->Fields(1).AsCurrency()};
}

QString DernierMessage(const ScriptedMessageDialog& boite) {
    return boite.Messages().empty() ? QString() : boite.Last().text;
}

}  // namespace

// The college's budget prepared outside the suite, received by the budget program from the college's
// transfer folder as the reception wizard runs it: the archive's checks, the letter to the
// accounting officer printed, the lines being received printed, then the reception.
void LAnnee::BudgetRecu() {
    ScriptedMessageDialog boite;
    ScopedMessageDialog installee{boite};
    Poste& poste = *ordonnateurs[0];
    poste.Activer();
    auto& p = poste.C();
    SessionContext college = poste.Context();
    college.etablissementId = kCollege;
    college.typeStructure = static_cast<int>(
        Entier(p, QStringLiteral("SELECT TYPE_STRUCTURE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E"),
               {{QStringLiteral("E"), kCollege}}));
    const auto lignesDe = [&](const QString& etablissement) {
        return Entier(
            p,
            QStringLiteral(
                "SELECT COUNT(*) FROM IMPUTATIONS I JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID JOIN "
                "SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID WHERE "
                "SR.ETABLISSEMENT_ID = :E"),
            {{QStringLiteral("E"), etablissement}});
    };
    ASSERT_EQ(lignesDe(kCollege), 0) << "the demonstration gave the college a budget already";
    const long long lignesAgence = lignesDe(kEtablissement);
    const EtatLigne agence[] = {LireLigne(p, kImputations[0]), LireLigne(p, kImputations[1])};

    const QString dossier = QDir(dossierTransfert.path())
                                .filePath(QStringLiteral("TRANSF/") + kCollege + QStringLiteral("/Dravo"));
    // The preparation program's own tables, and the reception's work folder.
    QTemporaryDir preparation, extraction;
    ASSERT_TRUE(preparation.isValid() && extraction.isValid());
    const QString zip = ArchiveDuCollege(preparation.path(), dossier);
    const QString aExtraire = QDir(extraction.path()).filePath(QStringLiteral("PrepaBud"));
    reception::TdmAssistRecepPrepaBud recu(poste.Dm(), college, aExtraire);
    ASSERT_TRUE(recu.CtrlReceptAutorise(dossier)) << DernierMessage(boite).toStdString();
    EXPECT_EQ(recu.TypeArchive(), reception::TTypeArchive::Executoire);
    EXPECT_TRUE(recu.PremiereReception());
    // The executory budget goes on only once its letter to the accounting officer is printed.
    QString lettre;
    EXPECT_TRUE(recu.ImprimerLettre([&](report::Report& r) { lettre = Imprimer(r); }));
    ASSERT_FALSE(lettre.isEmpty()) << "the letter to the accounting officer was not printed";
    const QString etat = [&] {
        auto r = recu.CreerEtatBudget();
        return Imprimer(*r);
    }();
    ASSERT_FALSE(etat.isEmpty()) << "the budget being received was not printed";
    // Every amount of the archive on the print, whatever its thousands separator.
    QString chiffres = PagesPdf(etat).join(QLatin1Char('\n'));
    chiffres.remove(QRegularExpression(QStringLiteral("[ \\x{00A0}\\x{202F}]")))
        .replace(QLatin1Char(','), QLatin1Char('.'));
    for (const auto& l : kDepenses)
        EXPECT_TRUE(chiffres.contains(Euros(l.montant).toString(2)))
            << "the print of the lines received lacks " << l.montant;
    for (const auto& l : kRecettes)
        EXPECT_TRUE(chiffres.contains(Euros(l.montant).toString(2)))
            << "the print of the lines received lacks " << l.montant;
    ASSERT_TRUE(recu.Receptionner()) << DernierMessage(boite).toStdString();
    recu.SupprimerFichiers();
    EXPECT_TRUE(QDir(aExtraire).entryList(QDir::Files).isEmpty()) << "the extracted tables stay behind";
    EXPECT_TRUE(QFileInfo::exists(zip)) << "the archive stays in the transfer folder";

    // The college's budget is the archive's, line by line and service by service; its initial
    // budget is executory; its identity is the one it had.
    const QString services = QStringLiteral(
        "SELECT COALESCE(SUM(S.CREDITS), 0) FROM SERVICES S JOIN SERVICES_REFERENCES SR ON "
        "SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID WHERE SR.ETABLISSEMENT_ID = :E AND S.UTILISATION "
        "= :U AND (:C = '' OR SR.CODE = :C)");
    const auto credits = [&](const char* sens, const char* code) {
        return Montant(p, services,
                       {{QStringLiteral("E"), kCollege},
                        {QStringLiteral("U"), QString::fromLatin1(sens)},
                        {QStringLiteral("C"), QString::fromLatin1(code)}});
    };
    EXPECT_EQ(lignesDe(kCollege), static_cast<long long>(std::size(kDepenses) + std::size(kRecettes)));
    // Each line of the archive on a budget line of its own, at its amount, its service credited as much
    // (each service has one line a side).
    const QString vote = QStringLiteral(
        "SELECT COALESCE(SUM(I.BUDGETISE), 0) FROM IMPUTATIONS I JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
        "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID JOIN DOMAINES D ON "
        "D.DOMAINE_ID = I.DOMAINE_ID JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID LEFT JOIN COMPTES C ON "
        "C.COMPTE_ID = I.COMPTE_ID LEFT JOIN COMPTES_REFERENCES R ON R.COMPTE_REFERENCE_ID = "
        "C.COMPTE_REFERENCE_ID WHERE SR.ETABLISSEMENT_ID = :E AND S.UTILISATION = :U AND SR.CODE = :S AND "
        "D.CODE = :D AND A.CODE = :A AND COALESCE(R.NUMERO, '') = :N");
    const auto verifier = [&](const char* sens, const LignePrevue& l) {
        EXPECT_EQ(Montant(p, vote,
                          {{QStringLiteral("E"), kCollege},
                           {QStringLiteral("U"), QString::fromLatin1(sens)},
                           {QStringLiteral("S"), QString::fromLatin1(l.service)},
                           {QStringLiteral("D"), QString::fromLatin1(l.domaine)},
                           {QStringLiteral("A"), QString::fromLatin1(l.activite)},
                           {QStringLiteral("N"), QString::fromLatin1(l.compte)}}),
                  Euros(l.montant))
            << sens << " " << l.service << "/" << l.domaine << "/" << l.activite << "/" << l.compte;
        EXPECT_EQ(credits(sens, l.service), Euros(l.montant)) << sens << " " << l.service;
    };
    for (const auto& l : kDepenses) verifier("D", l);
    for (const auto& l : kRecettes) verifier("R", l);
    const Currency totalDepenses = credits("D", ""), totalRecettes = credits("R", "");
    EXPECT_EQ(totalDepenses, Somme(kDepenses));
    EXPECT_EQ(totalRecettes, Somme(kRecettes));
    EXPECT_EQ(
        Texte(p,
              QStringLiteral(
                  "SELECT GROUP_CONCAT(B.PROVISOIRE_EXECUTOIRE, COALESCE(B.RESULTAT_AC, '-')) FROM "
                  "OPERATIONS O JOIN OPERATIONS_BI B ON B.OPERATION_ID = O.OPERATION_ID WHERE "
                  "O.ETABLISSEMENT_ID = :E AND O.ORIGINE = 'I'"),
              {{QStringLiteral("E"), kCollege}}),
        QStringLiteral("EA"));
    EXPECT_EQ(Texte(p,
                    QStringLiteral(
                        "SELECT CONCAT(PATRONYME, '/', VILLE, '/', TYPE_STRUCTURE, '/', MINISTERE_ID, '/', "
                        "COLLECTIVITE_ID, '/', ACADEMIE_ID) FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E"),
                    {{QStringLiteral("E"), kCollege}}),
              QStringLiteral("COLLEGE VICTOR HUGO/PARIS/2/1/2/01"))
        << "the reception made the college another establishment";
    // The agency's budget, on which the year's commitments run, is as it was.
    EXPECT_EQ(lignesDe(kEtablissement), lignesAgence);
    for (int k = 0; k < 2; ++k) {
        const EtatLigne l = LireLigne(p, kImputations[k]);
        EXPECT_EQ(l.budgetise, agence[k].budgetise) << kImputations[k];
        EXPECT_EQ(l.disponible, agence[k].disponible) << kImputations[k];
    }

    // The same archive a second time is refused before anything is written.
    {
        reception::TdmAssistRecepPrepaBud encore(poste.Dm(), college, aExtraire);
        EXPECT_FALSE(encore.CtrlReceptAutorise(dossier));
        EXPECT_EQ(DernierMessage(boite),
                  PrepareMessageText(QStringLiteral("Le budget exécutoire a déjà été réceptionné.")));
        EXPECT_FALSE(encore.Receptionner());
        encore.SupprimerFichiers();
    }
    EXPECT_EQ(credits("D", ""), totalDepenses);

    Etape e(QStringLiteral("budget reçu, ") + kCollege + QStringLiteral(" (budget exécutoire)"));
    e.Ajouter(QStringLiteral("lignes de budget reçues"), QString::number(lignesDe(kCollege)));
    for (const char* s : {"AP", "VE", "ALO"})
        e.Ajouter(QStringLiteral("crédits de dépenses ") + QString::fromLatin1(s), credits("D", s));
    e.Ajouter(QStringLiteral("dépenses"), totalDepenses);
    e.Ajouter(QStringLiteral("recettes"), totalRecettes);
    e.Ajouter(QStringLiteral("pages de la lettre à l'agent comptable"),
              QString::number(PagesPdf(lettre).size()));
    e.Ecrire();
    Livres(QStringLiteral("budget reçu"));
}

// The budget decisions of the year on the agency's budget, before the year's commitments, on the
// second workstation's management of the DBMs and the first one's entry.
//
// First the demonstration's DBM n° 1, voted by the board and agreed by the authorities but not yet
// validated, which moves 1 000.00 from the sports equipment to the year's line of travels (4203,
// 6251): the bursar validates it through the wizard (the letter to the accounting officer printed,
// then the validation). A new vote DBM is refused while it waits.
//
// Then the year's own: a new State grant not earmarked raises the revenue line the year's revenue
// uses (4209, 7411) and opens as much credit on the activity of the year's supplies (AP / EPS /
// 13EPS, where the line 4202 of 6068 is). The first workstation enters it as the entry window does;
// the second edits it for the board, enters the board's vote, edits it for the control authorities
// and enters their agreement, which validates it at once through the letter. A decision keeps its
// expense credit per service, domain and activity, on a line of no account (the line dialog offers
// no account on the expense side), and the commitments' overrun check reads the activity's credit
// over every account: the decision's credit is the commitments' once validated, while the line 4202,
// which carries its account, keeps its own counters.
void LAnnee::DecisionModificative() {
    ScriptedMessageDialog boite;
    ScopedMessageDialog installee{boite};
    auto& p = ordonnateurs[0]->C();
    const auto dbmDeNumero = [&](int numero) {
        return Entier(p,
                      QStringLiteral("SELECT COALESCE(MIN(DBM_ID), -1) FROM DBM WHERE ETABLISSEMENT_ID = "
                                     ":E AND TYPE = 'V' AND NUMERO = :N"),
                      {{QStringLiteral("E"), kEtablissement}, {QStringLiteral("N"), numero}});
    };
    const auto relire = [](db::Connection& connexion, long long id) {
        auto q = db::OpenStatement(connexion, QStringLiteral("SELECT * FROM DBM WHERE DBM_ID = :ID"),
                                   {{QStringLiteral("ID"), id}});
        return decisions::TDBMInfos::Create(*q);
    };
    const auto etatDecision = [&](long long id) {
        return Texte(
            p,
            QStringLiteral(
                "SELECT CONCAT(NUMERO, '/', COALESCE(DATE_VALIDATION, '-'), '/', EDITION_CA, EDITION_AC, "
                "RESULTAT_CA_GLOBAL, RESULTAT_AC_GLOBAL) FROM DBM WHERE DBM_ID = :D"),
            {{QStringLiteral("D"), id}});
    };
    const auto imprimes = [&] {
        return QDir(impressions.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size();
    };
    const auto avantTout = imprimes();

    // ---- the demonstration's vote DBM validated ----
    const long long enAttente = dbmDeNumero(1);
    ASSERT_GT(enAttente, 0) << "the demonstration's vote DBM n° 1";
    const int voyages = kImputations[1], equipements = 4201;
    const Currency vire = Euros("1000.00");
    const EtatLigne voyagesAvant = LireLigne(p, voyages), equipementsAvant = LireLigne(p, equipements);
    {
        Poste& poste = *ordonnateurs[1];
        poste.Activer();
        decisions::TdmGestionDBM gestion(poste.Dm(), poste.Context(), 1);
        ASSERT_TRUE(gestion.PrendreFlag()) << DernierMessage(boite).toStdString();
        // A new vote decision waits for the one voted before it.
        decisions::TDBMInfos categorie = decisions::TDBMInfos::CreateCategorie(2);
        boite.QueueAnswer(
            mrYes);  // the working capital and the withdrawals already authorised are the demonstration's
        EXPECT_FALSE(gestion.EditerCA(categorie));
        EXPECT_EQ(boite.PendingAnswers(), 0u);
        EXPECT_EQ(DernierMessage(boite), QStringLiteral("Vous avez une DBM pour vote non validée."));
        decisions::TDBMInfos infos = relire(poste.C(), enAttente);
        ASSERT_TRUE(infos.PeutValider());
        // The validation wizard: its number and date, the letter printed, then the validation.
        ASSERT_TRUE(gestion.Valider(infos, [&](decisions::TDBMInfos& i) {
            decisions::TDBMGestion& g = gestion.Gestion();
            const int numero = decisions::NumeroValidation(g, gestion.Nature(), i);
            if (!gestion.Edition().EditerLettre(g, i, g.DateSaisie(), numero)) return 2;
            decisions::ValiderDBM(g, i, numero, g.DateSaisie());
            return 1;
        })) << DernierMessage(boite).toStdString();
    }
    EXPECT_EQ(etatDecision(enAttente),
              QStringLiteral("1/") + kJour.toString(Qt::ISODate) + QStringLiteral("/AAAA"));
    const EtatLigne voyagesApres = LireLigne(p, voyages), equipementsApres = LireLigne(p, equipements);
    EXPECT_EQ(voyagesApres.budgetise, voyagesAvant.budgetise + vire);
    EXPECT_EQ(voyagesApres.disponible, voyagesAvant.disponible + vire);
    EXPECT_EQ(equipementsApres.budgetise, equipementsAvant.budgetise - vire);
    EXPECT_EQ(equipementsApres.disponible, equipementsAvant.disponible - vire);
    {
        Etape e(QStringLiteral("décision modificative n° 1 (démonstration) validée"));
        e.Ajouter(QStringLiteral("virement de 13EPS (4201) vers 12VOY (4203)"), vire);
        e.Ajouter(QStringLiteral("disponible de la ligne 4203 (6251) avant"), voyagesAvant.disponible);
        e.Ajouter(QStringLiteral("disponible de la ligne 4203 (6251) après"), voyagesApres.disponible);
        e.Ecrire();
    }
    Livres(QStringLiteral("décision modificative n° 1"));
    if (HasFailure()) return;

    // ---- the year's vote DBM: entered, voted, agreed ----
    const int depense = kImputations[0], recette = 4209;
    const Currency ouvert = Euros("1250.00");
    // The service, domain and activity of the year's supplies, and the credit the commitment dialog
    // finds available on them.
    int service = 0, domaine = 0, activite = 0;
    {
        auto q = db::OpenStatement(
            p,
            QStringLiteral(
                "SELECT SERVICE_ID, DOMAINE_ID, ACTIVITE_ID FROM IMPUTATIONS WHERE IMPUTATION_ID = :I"),
            {{QStringLiteral("I"), depense}});
        ASSERT_FALSE(q->Eof());
        service = static_cast<int>(q->Fields(0).AsInteger());
        domaine = static_cast<int>(q->Fields(1).AsInteger());
        activite = static_cast<int>(q->Fields(2).AsInteger());
    }
    const auto disponibleActivite = [&](Poste& poste) {
        poste.Activer();
        pilvo::commitments::TdmEngagements dm(poste.Dm(), poste.Context());
        return dm.GetDisponible(service, domaine, activite);
    };
    const QString ligneSansCompte = QStringLiteral(
        "SELECT COALESCE(MIN(IMPUTATION_ID), -1) FROM IMPUTATIONS WHERE SERVICE_ID = :S AND DOMAINE_ID = "
        ":D AND ACTIVITE_ID = :A AND COMPTE_ID IS NULL");
    const db::NamedValues cles{
        {QStringLiteral("S"), service}, {QStringLiteral("D"), domaine}, {QStringLiteral("A"), activite}};
    ASSERT_EQ(Entier(p, ligneSansCompte, cles), -1)
        << "the demonstration has a line of no account on the year's activity";
    const Currency activiteAvant = disponibleActivite(*ordonnateurs[0]);
    const EtatLigne avant = LireLigne(p, depense);
    const Currency recetteAvant = LireLigne(p, recette).budgetise;

    // The entry: one operation of code 22 ("Ressources nouvelles non affectées"), its emitting revenue
    // line and its receiving expense line chosen in the panel by their codes.
    long long nouvelleLigne = -1;
    {
        Poste& poste = *ordonnateurs[0];
        poste.Activer();
        decisions::TdmSaisieDBM saisie(poste.Dm(), poste.Context(), 1);
        ASSERT_TRUE(saisie.PrendreFlag()) << DernierMessage(boite).toStdString();
        const auto codes =
            decisions::ChargerCodes(p, kEtablissement, poste.Context().typeStructure, 1, false);
        const auto code =
            std::find_if(codes.begin(), codes.end(), [](const auto& k) { return k.CodeOperationID == 22; });
        ASSERT_NE(code, codes.end()) << "the DBM entry offers no code 22";
        decisions::TDBPanelImputationDBM panel;
        panel.SetConnection(&p);
        saisie.CommencerOperation();
        decisions::TSaisieOperationDBM operation(saisie, 0, -1);
        operation.SetCode(&*code);
        operation.SetChoix(0);
        operation.Reference = QStringLiteral("Subvention complémentaire de l'Etat - fournitures");
        ASSERT_TRUE(operation.PreparerAjout()) << DernierMessage(boite).toStdString();
        operation.RafraichirLignes();
        const auto ligne = [&](int direction, int imputation) {
            auto q = db::OpenStatement(
                p,
                QStringLiteral(
                    "SELECT SR.CODE, D.CODE, A.CODE, COALESCE(R.NUMERO, '') FROM IMPUTATIONS I JOIN "
                    "SERVICES S ON S.SERVICE_ID = I.SERVICE_ID JOIN SERVICES_REFERENCES SR ON "
                    "SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID JOIN DOMAINES D ON D.DOMAINE_ID = "
                    "I.DOMAINE_ID JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID LEFT JOIN COMPTES C ON "
                    "C.COMPTE_ID = I.COMPTE_ID LEFT JOIN COMPTES_REFERENCES R ON R.COMPTE_REFERENCE_ID = "
                    "C.COMPTE_REFERENCE_ID WHERE I.IMPUTATION_ID = :I"),
                {{QStringLiteral("I"), imputation}});
            decisions::TDBMSaisie& modele = saisie.Modele();
            decisions::TDBMLigne l(direction == 0 ? modele.tqEmettrices : modele.tqReceptrices,
                                   operation.Choix(), direction, operation.OperationId());
            decisions::TSaisieLigneDBM d(saisie, panel, *operation.Code(), 0, l, false);
            d.Preparer();
            decisions::TPanelComboBox* combos[] = {&panel.Service, &panel.Domaine, &panel.Activite,
                                                   &panel.Compte};
            for (int i = 0; i < 4; ++i) {
                const QString choix = q->Fields(i).AsString().trimmed();
                if (i == 3 && (!panel.Compte.Visible || choix.isEmpty())) continue;
                EXPECT_TRUE(panel.ChoisirCode(*combos[i], choix))
                    << "line " << imputation << ": " << choix.toStdString();
            }
            const bool ok = d.Valider(ouvert);
            operation.RafraichirLignes();
            return ok;
        };
        ASSERT_TRUE(ligne(0, recette)) << DernierMessage(boite).toStdString();
        ASSERT_TRUE(ligne(1, depense)) << DernierMessage(boite).toStdString();
        // The revenue raised on its own line; the credit on the activity's line of no account, made
        // by the entry.
        nouvelleLigne = Entier(p, ligneSansCompte, cles);
        ASSERT_GT(nouvelleLigne, 0);
        EXPECT_EQ(
            Texte(p,
                  QStringLiteral(
                      "SELECT GROUP_CONCAT(SENS, IMPUTATION_ID, ':', CAST(MONTANT AS DECIMAL(15,2)) ORDER "
                      "BY NUMERO, SENS) FROM LIGNES_OPERATIONS WHERE OPERATION_ID = :O"),
                  {{QStringLiteral("O"), static_cast<long long>(operation.OperationId())}}),
            QStringLiteral("E%1:1250.00,R%2:1250.00").arg(recette).arg(nouvelleLigne));
        ASSERT_TRUE(operation.Valider()) << DernierMessage(boite).toStdString();
        ASSERT_TRUE(saisie.ValiderOperation()) << DernierMessage(boite).toStdString();
        EXPECT_TRUE(saisie.LibererFlag());
    }
    // Entered, not voted: no credit is open yet.
    EXPECT_EQ(LireLigne(p, static_cast<int>(nouvelleLigne)).budgetise, Currency());
    EXPECT_EQ(disponibleActivite(*ordonnateurs[0]), activiteAvant);

    // The management on the other workstation.
    Poste& poste = *ordonnateurs[1];
    poste.Activer();
    auto& g = poste.C();
    decisions::TdmGestionDBM gestion(poste.Dm(), poste.Context(), 1);
    ASSERT_TRUE(gestion.PrendreFlag()) << DernierMessage(boite).toStdString();
    // The edition for the board makes the vote decision of the operations waiting.
    decisions::TDBMInfos vote = decisions::TDBMInfos::CreateCategorie(2);
    boite.QueueAnswer(mrYes);
    ASSERT_TRUE(gestion.EditerCA(vote)) << DernierMessage(boite).toStdString();
    EXPECT_EQ(boite.PendingAnswers(), 0u);
    const long long dbm = vote.DBM_ID;
    ASSERT_GT(dbm, 0);
    EXPECT_EQ(Entier(g, QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_DBM WHERE DBM_ID = :D"),
                     {{QStringLiteral("D"), dbm}}),
              1)
        << "the board's decision holds only the year's operation";
    // The board votes it as proposed (the result wizard's save).
    vote = relire(g, dbm);
    ASSERT_TRUE(vote.PeutSaisirResultatCA());
    ASSERT_TRUE(gestion.ResultatCA(vote, [&](decisions::TDBMInfos& i) {
        gestion.Gestion().MAJDBM(i.DBM_ID, QStringLiteral("A"), i.EDITION_AC, QStringLiteral("A"),
                                 i.RESULTAT_AC_GLOBAL, kJour);
        i.EDITION_CA = QStringLiteral("A ");
        i.RESULTAT_CA_GLOBAL = QStringLiteral("A ");
        return 1;
    })) << DernierMessage(boite).toStdString();
    vote = relire(g, dbm);
    ASSERT_TRUE(vote.PeutEditerAC());
    boite.QueueAnswer(mrYes);
    ASSERT_TRUE(gestion.EditerAC(vote)) << DernierMessage(boite).toStdString();
    EXPECT_EQ(boite.PendingAnswers(), 0u);
    // Voted, edited for the authorities, not yet agreed: the credit is not open.
    EXPECT_EQ(LireLigne(g, static_cast<int>(nouvelleLigne)).budgetise, Currency());
    // The authorities agree (the result wizard's save): the letter printed and the decision
    // validated in the same transaction.
    vote = relire(g, dbm);
    ASSERT_TRUE(vote.PeutSaisirResultatAC());
    ASSERT_TRUE(gestion.ResultatAC(vote, [&](decisions::TDBMInfos& i) {
        gestion.Gestion().MAJDBM(i.DBM_ID, i.EDITION_CA, QStringLiteral("A"), i.RESULTAT_CA_GLOBAL,
                                 QStringLiteral("A"), QDate());
        i.EDITION_AC = QStringLiteral("A ");
        i.RESULTAT_AC_GLOBAL = QStringLiteral("A ");
        return 1;
    })) << DernierMessage(boite).toStdString();
    const QString decision = etatDecision(dbm);
    EXPECT_EQ(decision.section(QLatin1Char('/'), 1), kJour.toString(Qt::ISODate) + QStringLiteral("/AAAA"));
    const int numero = decision.section(QLatin1Char('/'), 0, 0).toInt();
    EXPECT_GT(numero, 1) << "the year's decision follows the ones already numbered";

    // The credit is open on the activity's line, and so for the commitments; the revenue line raised
    // as much; the line 4202 has its own counters still.
    const EtatLigne ouverte = LireLigne(g, static_cast<int>(nouvelleLigne));
    EXPECT_EQ(ouverte.budgetise, ouvert);
    EXPECT_EQ(ouverte.disponible, ouvert);
    const Currency activiteApres = disponibleActivite(*ordonnateurs[1]);
    EXPECT_EQ(activiteApres, activiteAvant + ouvert);
    const EtatLigne apres = LireLigne(g, depense);
    EXPECT_EQ(apres.budgetise, avant.budgetise);
    EXPECT_EQ(apres.disponible, avant.disponible);
    EXPECT_EQ(LireLigne(g, recette).budgetise, recetteAvant + ouvert);
    const auto editions = imprimes() - avantTout;
    EXPECT_GE(editions, 4)
        << "the letter of n° 1, the board's and the authorities' editions, the letter of the year's";

    Etape e(QStringLiteral("décision modificative n° ") + QString::number(numero) +
            QStringLiteral(" votée et validée"));
    e.Ajouter(QStringLiteral("crédits ouverts sur AP / EPS / 13EPS"), ouverte.budgetise);
    e.Ajouter(QStringLiteral("disponible de l'activité avant"), activiteAvant);
    e.Ajouter(QStringLiteral("disponible de l'activité après"), activiteApres);
    e.Ajouter(QStringLiteral("disponible de la ligne 4202 (6068)"), apres.disponible);
    e.Ajouter(QStringLiteral("prévision 7411 après"), LireLigne(g, recette).budgetise);
    e.Ajouter(QStringLiteral("éditions imprimées"), QString::number(editions));
    e.Ecrire();
    Livres(QStringLiteral("décision modificative"));
}

}  // namespace qor::road::annee
