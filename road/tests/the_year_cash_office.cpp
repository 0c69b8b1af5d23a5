// The cash office's end of period in the year.
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "road/tests/the_year.h"
#include "vavuv/closing/end_of_period.h"
#include "vavuv/closing/sub_journal_recap.h"
#include "vavuv/operations/operations.h"

namespace qor::road::annee {

namespace {

// A print as the preview would give it in the headless run: the PDF's pages read back.
QStringList Imprimer(report::Report& etat) {
    const auto doc = etat.render();
    return PagesPdf(report::runHeadless(etat, *doc, *report::headless()));
}

// The demonstration closed each side's period 1 before the year; its sets were sent and received
// then. The receivers' records of them, as Ledrin's and Pilvo's receptions leave them, stand for those
// sets until the demonstration holds them received (the next closing asks that the previous set was).
// False when the receiver could never have taken the set: general accounting holds no habilitation
// of the cash office's receipts.
bool PeriodeUnRecue(db::Connection& c, const vavuv::TVavuv& regie, int cote) {
    namespace cl = vavuv::closing;
    if (cote == cl::cpRecettes && regie.comptaGenerale) {
        const long long habilitation = Entier(
            c,
            QStringLiteral("SELECT COALESCE(MIN(H.HABILITATION_VAVUV_ID), 0) FROM HABILITATIONS_REGIES_RECETTES H JOIN COMPTES_CG C ON "
                           "C.COMPTE_CG_ID = H.COMPTE_HABILITATION_ID WHERE C.NUMERO = :C"),
            {{QStringLiteral("C"), regie.compteRecette.trimmed()}});
        if (habilitation == 0) return false;
        db::Run(c,
                QStringLiteral("INSERT INTO RECEPTIONS_VAVUV (RECEPTION_VAVUV_ID, HABILITATION_VAVUV_ID, NUMERO_JOURNAL, TOTAL_JOURNAL, "
                               "DATE_RECEPTION) SELECT GEN_ID(), :H, 1, COALESCE(SUM(R.MONTANT), 0), '2018-06-05' FROM RECETTES_REGIES R "
                               "JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = R.OPERATION_VAVUV_ID JOIN JOURNEES J ON "
                               "J.JOURNEE_ID = O.JOURNEE_ID JOIN PERIODES_RECETTES P ON P.PERIODE_RECETTE_ID = J.PERIODE_RECETTE_ID "
                               "WHERE O.VAVUV_ID = :R AND P.NUMERO_PERIODE = 1 AND NOT EXISTS (SELECT 1 FROM RECEPTIONS_VAVUV V "
                               "WHERE V.HABILITATION_VAVUV_ID = :H AND V.NUMERO_JOURNAL = 1)"),
                {{QStringLiteral("H"), habilitation}, {QStringLiteral("R"), regie.VAVUV_ID}});
    }
    if (cote == cl::cpAvances && regie.comptaBudgetaire)
        db::Run(c,
                QStringLiteral("INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO, DATE_RECEPTION, CONFIRME) "
                               "SELECT (SELECT COALESCE(MAX(RECEPTION_ID), 0) + 1 FROM RECEPTIONS), :E, 'RG', :N, '2018-06-05', 'O' "
                               "FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM RECEPTIONS WHERE ETABLISSEMENT_ID = :E AND NUMERO = :N)"),
                {{QStringLiteral("E"), regie.ETABLISSEMENT_ID.trimmed()}, {QStringLiteral("N"), 1000 * regie.NUMERO + 1}});
    return true;
}

}  // namespace

// M. LAMBERT's cash office closes its period on each side it holds, as the wizard runs it: the first
// page's checks, then one transaction that writes the period and attaches its days; the receipts paid
// back or the expenses reimbursed at the end of the period through the wizard's own other operations;
// the periodic statement and the recapitulative sub-journal printed inside that transaction; the
// transfer folder checked; the commit. The recapitulative sub-journal printed again after the commit
// gives the same figures.
void LAnnee::FinDePeriodeDeLaRegie() {
    namespace cl = vavuv::closing;
    namespace op = vavuv::operations;
    TdmMain dm;
    SessionContext ctx = PosteRegie(dm);
    vavuv::TdmRegies regies(dm, ctx);
    vavuv::TVavuv lambert;
    ASSERT_TRUE(regies.Charger(101, lambert));
    ctx.etablissementId = lambert.ETABLISSEMENT_ID;
    // The sides and their accounts, as the program's state reads them when the cash office is chosen.
    const vavuv::TypeHabilitation habilitation = regies.selectTypeHabilVavuv(lambert.VAVUV_ID);
    lambert.typeHabilitation = habilitation.type;
    lambert.compteAvance = habilitation.compteAvance;
    lambert.compteRecette = habilitation.compteRecette;
    auto& c = dm.MyConnection();
    Etape e(QStringLiteral("fin de période de la régie 101"));
    std::vector<int> cotes;
    if (lambert.typeHabilitation == 0 || lambert.typeHabilitation == 2) cotes.push_back(cl::cpRecettes);
    if (lambert.typeHabilitation == 1 || lambert.typeHabilitation == 2) cotes.push_back(cl::cpAvances);
    ASSERT_FALSE(cotes.empty()) << "the cash office holds neither side";

    for (const int cote : cotes) {
        const QString nom = cote == cl::cpAvances ? QStringLiteral("avances") : QStringLiteral("recettes");
        const cl::NomsCote& noms = cl::Noms(cote);
        SCOPED_TRACE(nom.toStdString());
        const QString periodes = QStringLiteral("SELECT COALESCE(GROUP_CONCAT(NUMERO_PERIODE ORDER BY NUMERO_PERIODE), '') FROM %1 "
                                                "WHERE VAVUV_ID = 101").arg(QLatin1String(noms.periodes));
        if (!PeriodeUnRecue(c, lambert, cote)) {
            // The demonstration gives general accounting no habilitation of this cash office's
            // receipts: no set of the side could be received there, and the closing is refused
            // (37) before anything is written. The last closed period's recapitulative
            // sub-journal is printed again from the history instead.
            const QString avant = Texte(c, periodes);
            cl::TdmAssistFinPeriode fin(dm, ctx, lambert);
            try {
                fin.Ouvrir(cote);
                ADD_FAILURE() << "the previous transfer was never received, yet the closing opened";
            } catch (const cl::EFinPeriodeRefusee& refus) {
                EXPECT_EQ(refus.Numero(), 37) << refus.Message().toStdString();
            }
            EXPECT_FALSE(dm.InTransaction());
            EXPECT_EQ(Texte(c, periodes), avant) << "a refused closing wrote a period";
            e.Ajouter(nom + QStringLiteral(" : fin de période"), QStringLiteral("refusée (37), habilitation absente de la comptabilité générale"));
            const std::int64_t derniere = Entier(
                c, QStringLiteral("SELECT %1 FROM %2 WHERE VAVUV_ID = 101 ORDER BY NUMERO_PERIODE DESC LIMIT 1")
                       .arg(QLatin1String(noms.clePeriode), QLatin1String(noms.periodes)));
            cl::TdmHistoJourDivRecap recap(dm, ctx, lambert);
            QStringList pages;
            ScriptedMessageDialog boite;
            ScopedMessageDialog installee{boite};
            const bool imprime = recap.Imprimer(derniere, cote, [&](report::Report& r) { pages = Imprimer(r); });
            if (recap.Jours().empty()) {
                // The demonstration's period 1 holds no receipt: nothing to print, and the user is told.
                EXPECT_FALSE(imprime);
                ASSERT_EQ(boite.Messages().size(), 1u);
                EXPECT_EQ(boite.Last().text, dm.GetMessageTexte(622));
                e.Ajouter(nom + QStringLiteral(" : dernière période rééditée"), boite.Last().text);
            } else {
                EXPECT_TRUE(imprime);
                EXPECT_EQ(pages.join(QLatin1Char('\f')).count(QStringLiteral("JOURNAL DIVISIONNAIRE RECAPITULATIF DES ") + cl::GenreRecap(cote)), 2);
                e.Ajouter(nom + QStringLiteral(" : dernière période rééditée, total"), recap.Total());
                e.Ajouter(nom + QStringLiteral(" : dernière période rééditée, transfert"), recap.Transfert());
            }
            Livres(QStringLiteral("fin de période de la régie (") + nom + QLatin1Char(')'));
            continue;
        }
        cl::TdmAssistFinPeriode fin(dm, ctx, lambert);
        const int refus = fin.ControlerPremierePage(cote);
        ASSERT_EQ(refus, 0) << dm.GetMessageTexte(refus).toStdString();
        const long long attendu = Entier(c, QStringLiteral("SELECT COALESCE(MAX(NUMERO_PERIODE), 0) + 1 FROM %1 WHERE VAVUV_ID = 101")
                                                 .arg(QLatin1String(noms.periodes)));
        fin.Ouvrir(cote);
        const int numero = fin.NumeroPeriode();
        const std::int64_t periode = fin.PeriodeId();
        EXPECT_EQ(numero, attendu) << "the period follows the committed ones";

        // The regularisation: what the side holds to hand over, through the wizard's own module.
        const Currency aRegulariser = fin.RG1_DonneesRegularisation(cote);
        op::TGroupeOperation regularisation;
        regularisation.Groupe = cl::TdmAssistFinPeriode::GroupeRegularisation(cote);
        if (cote == cl::cpAvances) {
            if (aRegulariser > Currency()) regularisation.Montant(op::kAutre) = aRegulariser;
        } else {
            // Each means pays back what it received, within 700's credit balance.
            Currency reste = fin.Operations().Limite(op::TGroupeOperation());
            const auto figures = fin.Operations().Figures();
            for (const op::Colonne col : {op::kCaisse, op::kDepot, op::kCheque, op::kChequeVacances}) {
                const auto& f = figures[static_cast<std::size_t>(col)];
                if (!f.visible || f.aReverser <= Currency() || reste <= Currency()) continue;
                const Currency m = std::min(f.aReverser, reste);
                regularisation.Montant(col) = m;
                reste -= m;
            }
        }
        if (!regularisation.Total().isZero()) {
            const auto controle = fin.Operations().Controler(regularisation, op::TGroupeOperation(), true, true);
            ASSERT_TRUE(controle.Accepte()) << controle.message << " " << controle.texte.toStdString();
            fin.Regulariser(regularisation);
            EXPECT_TRUE(fin.Regularise());
        }
        e.Ajouter(nom + QStringLiteral(" : période"), QString::number(numero));
        e.Ajouter(nom + QStringLiteral(" : à régulariser (solde ") + (cote == cl::cpAvances ? QStringLiteral("600)") : QStringLiteral("700)")),
                  aRegulariser);
        e.Ajouter(nom + QStringLiteral(" : régularisation (groupe ") + QString::number(regularisation.Groupe) + QLatin1Char(')'),
                  regularisation.Total());

        // The periodic statement of every nature of the period, inside the closing's transaction.
        auto natures = fin.Releves().ListerNatures(cote, periode);
        ASSERT_FALSE(natures.empty()) << "the period holds no line";
        auto releve = fin.Releves().EditerReleves(cote, periode, natures, QStringLiteral("OBSERVATIONS"));
        const QString texteReleve = Imprimer(*releve).join(QLatin1Char('\f')).simplified();
        EXPECT_TRUE(texteReleve.contains(cote == cl::cpAvances ? QStringLiteral("RELEVE PERIODIQUE POUR LA NATURE DE DEPENSES")
                                                               : QStringLiteral("RELEVE PERIODIQUE POUR LA NATURE DE RECETTES")));
        EXPECT_TRUE(texteReleve.contains(QStringLiteral("PERIODE DEBUTEE LE "))) << "period 2 is dated by period 1";

        // The recapitulative sub-journal, on the same connection: it sees the period being closed.
        cl::TdmHistoJourDivRecap recap(dm, ctx, lambert);
        ASSERT_TRUE(recap.Preparer(periode, cote)) << "nothing to print for the period";
        const Currency total = recap.Total(), transfert = recap.Transfert();
        const Currency documents = Montant(
            c,
            QStringLiteral("SELECT COALESCE(SUM(D.MONTANT), 0) FROM %1 D JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = "
                           "D.OPERATION_VAVUV_ID JOIN JOURNEES J ON J.JOURNEE_ID = O.JOURNEE_ID WHERE O.VAVUV_ID = 101 AND J.%2 = :P")
                .arg(QLatin1String(noms.documents), QLatin1String(noms.clePeriode)),
            {{QStringLiteral("P"), periode}});
        EXPECT_EQ(total, documents) << "the journal's total is the period's documents";
        Currency natures2;
        for (const auto& n : recap.Natures()) natures2 += n.montant;
        EXPECT_EQ(natures2, total) << "the natures add up to the journal";
        EXPECT_GE(transfert, regularisation.Total()) << "the regularisation is handed over";
        QStringList pages;
        const bool imprime = recap.Imprimer(periode, cote, [&](report::Report& r) { pages = Imprimer(r); });
        EXPECT_TRUE(imprime) << "the recapitulative sub-journal's printing did not complete";
        const QString texteRecap = pages.join(QLatin1Char('\f'));
        EXPECT_EQ(texteRecap.count(QStringLiteral("JOURNAL DIVISIONNAIRE RECAPITULATIF DES ") + cl::GenreRecap(cote)), 2)
            << "two copies";
        EXPECT_TRUE(texteRecap.contains(MontantToStr(total - transfert)));
        e.Ajouter(nom + QStringLiteral(" : journées de la période"), QString::number(recap.Jours().size()));
        e.Ajouter(nom + QStringLiteral(" : total de la période"), total);
        e.Ajouter(nom + QStringLiteral(" : transfert"), transfert);
        e.Ajouter(nom + QStringLiteral(" : solde"), total - transfert);
        e.Ajouter(nom + QStringLiteral(" : relevé, natures"), QString::number(natures.size()));

        // The transfer folder, created on "Oui" under the year's transfer root.
        const QString dossier = fin.DossierParDefaut(dossierTransfert.path());
        if (!dossier.isEmpty()) {
            QString question;
            auto controle = cl::TdmAssistFinPeriode::ControlerDossier(dossier, [&](const QString& q) {
                question = q;
                return true;
            });
            if (controle.etat == cl::EtatDossier::Cree) controle = cl::TdmAssistFinPeriode::ControlerDossier(dossier, {});
            EXPECT_EQ(controle.etat, cl::EtatDossier::Accepte) << controle.message.toStdString();
        }
        // (The period's REGREC or REGDEP set is written here, then received by Ledrin or Pilvo.)
        fin.Terminer();
        EXPECT_EQ(Entier(c, QStringLiteral("SELECT COUNT(*) FROM JOURNEES J WHERE J.VAVUV_ID = 101 AND J.%1 IS NULL AND EXISTS (SELECT 1 "
                                           "FROM OPERATIONS_REGIES O JOIN %2 D ON D.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID WHERE "
                                           "O.JOURNEE_ID = J.JOURNEE_ID)")
                                .arg(QLatin1String(noms.clePeriode), QLatin1String(noms.documents))),
                  0)
            << "a day of the side stayed out of the period";

        // Printed again after the commit: the same figures.
        cl::TdmHistoJourDivRecap apres(dm, ctx, lambert);
        ASSERT_TRUE(apres.Preparer(periode, cote));
        EXPECT_EQ(apres.Total(), total);
        EXPECT_EQ(apres.Transfert(), transfert) << "the handover changed once committed";
        Livres(QStringLiteral("fin de période de la régie (") + nom + QLatin1Char(')'));
    }
    e.Ecrire();
}

}  // namespace qor::road::annee
