// The year's corrections: a re-imputation and a reversement on the year's own mandates, certified
// and carried to general accounting by the entries set; and the year-end reversal of the provisional
// items, sent by general accounting and received by the budget program of the next year.
#include "framework/transaction_guard.h"
#include "framework/transfers.h"
#include "ledrin/budget_exchange/entries/entries_reception.h"
#include "ledrin/budget_exchange/entries/entries_validation.h"
#include "ledrin/budget_exchange/reversal/provisional_items.h"
#include "ledrin/budget_exchange/reversal/reversal_set.h"
#include "pilvo/corrections/certificates/certificate_report.h"
#include "pilvo/corrections/certificates/certificates.h"
#include "pilvo/corrections/reimputations/reimputations.h"
#include "pilvo/corrections/reversements/reversements.h"
#include "pilvo/orders/reversal/reversal_slips.h"
#include "pilvo/references/references.h"
#include "pilvo/transfers/reversals/reversal_reception.h"
#include "road/tests/the_year.h"
#include "torvane/rollover/reversal_list.h"

namespace qor::road::annee {

bool ConfirmerEcritureAutomatique(Poste& comptable, std::int64_t operation) {
    comptable.Activer();
    ledrin::budget_exchange::TdmVisuEcritureAttente attente(comptable.Dm(), comptable.Context());
    if (!attente.ChargerOperation(operation)) return false;
    const auto o = attente.Courante();
    const auto choisir = [](const ledrin::budget_exchange::TdmVisuEcritureAttente::ListeComptes& l) -> std::int64_t {
        if (l.comptes.empty()) return -1;
        return l.comptes[static_cast<std::size_t>(l.selection >= 0 ? l.selection : 0)].id;
    };
    const std::int64_t nature = o.nature ? *o.nature : choisir(attente.ComptesNature(o.ncmpte, QString()));
    const std::int64_t liaison =
        o.liaison ? *o.liaison : choisir(attente.ComptesLiaison(o.ecrcod, attente.CompteLiaisonPropose(o.ncmpte), QString()));
    if (nature <= 0 || liaison <= 0) return false;
    return attente.modifEcritureAuto(nature, liaison, QString(), QStringLiteral("OK"), QString());
}

Impression Imprimer(report::Report& etat, const report::Document& document) {
    Impression i;
    QObject::connect(&etat, &report::Report::printingCompleted, [&i] { i.imprime = true; });
    const QString pdf = report::runHeadless(etat, document, *report::headless());
    if (!pdf.isEmpty()) i.pages = PagesPdf(pdf);
    return i;
}

namespace {

// A budget line's expense counters, as the budget program keeps them.
struct Compteurs {
    Currency chargesBrutes, reversements;
};
Compteurs LireCompteurs(db::Connection& c, int imputation) {
    auto q = db::OpenStatement(c, QStringLiteral("SELECT CHARGES_BRUTES, REVERSEMENTS FROM IMPUTATIONS WHERE IMPUTATION_ID = :I"),
                               {{QStringLiteral("I"), imputation}});
    if (q->Eof()) return {};
    return {q->Fields(0).AsCurrency(), q->Fields(1).AsCurrency()};
}

// The year's liquidation line on a budget line.
std::int64_t LigneDe(db::Connection& c, std::int64_t liquidation, int imputation) {
    return Entier(c, QStringLiteral("SELECT LIQUIDATION_IMPUTATION_ID FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_ID = :L AND "
                                    "IMPUTATION_ID = :I AND REIMPUTATION_ID IS NULL"),
                  {{QStringLiteral("L"), liquidation}, {QStringLiteral("I"), imputation}});
}

// What the certificates `ids` other than the one of `exclue` moved onto a budget line: their
// receiving lines there, less what their sources there gave.
Currency DeplaceParLesAutres(db::Connection& c, int imputation, const std::vector<std::int64_t>& ids, std::int64_t exclue) {
    Currency t;
    for (const std::int64_t id : ids) {
        const db::NamedValues v{{QStringLiteral("C"), id}, {QStringLiteral("I"), imputation}, {QStringLiteral("X"), exclue}};
        t += Montant(c, QStringLiteral("SELECT COALESCE(SUM(X.MONTANT), 0) FROM REIMPUTATIONS R JOIN LIQUIDATIONS_IMPUTATIONS X ON "
                                       "X.REIMPUTATION_ID = R.REIMPUTATION_ID WHERE R.CERTIFICAT_REIMPUTATION_ID = :C AND "
                                       "X.IMPUTATION_ID = :I AND R.LIQUIDATION_IMPUTATION_ID <> :X"),
                     v);
        t -= Montant(c, QStringLiteral("SELECT COALESCE(SUM(X.MONTANT), 0) FROM REIMPUTATIONS R JOIN LIQUIDATIONS_IMPUTATIONS X ON "
                                       "X.REIMPUTATION_ID = R.REIMPUTATION_ID JOIN LIQUIDATIONS_IMPUTATIONS S ON "
                                       "S.LIQUIDATION_IMPUTATION_ID = R.LIQUIDATION_IMPUTATION_ID WHERE "
                                       "R.CERTIFICAT_REIMPUTATION_ID = :C AND S.IMPUTATION_ID = :I AND R.LIQUIDATION_IMPUTATION_ID <> :X"),
                     v);
    }
    return t;
}

Currency Mouvement(const std::map<QString, Currency>& m, const QString& compte) {
    const auto i = m.find(compte);
    return i == m.end() ? Currency() : i->second;
}

}  // namespace

// On the year's own mandates the authorising officer records a reversement (the supplier of the
// second expense pays back part of its 6068 line) and a re-imputation (part of the first expense's
// 6068 line moved onto another account of its service); the reversal order's slip and the
// re-imputation's certificate are printed, which takes both to general accounting in the next
// entries set. The accountant receives that set, confirms both and validates them into entries: the
// budget lines' counters and the general accounts move by exactly the amounts corrected.
void LAnnee::ReimputationEtReversement() {
    namespace rev = pilvo::reversements;
    namespace rei = pilvo::reimputations;
    ASSERT_GE(liquidations.size(), 2u) << "the corrections need two of the year's liquidations";
    ordonnateurs[0]->Activer();
    auto& p = ordonnateurs[0]->C();
    const int ligneBudget = kImputations[0];
    const Currency reverse = Euros("0.50"), reimpute = Euros("0.60");
    const QString kAvoir = QStringLiteral("Avoir de l'année");
    Etape e(QStringLiteral("réimputation et reversement"));
    const Compteurs origineAvant = LireCompteurs(p, ligneBudget);

    // The reversement, on the second expense's 6068 line, within what the line can still give.
    std::int64_t reversement = -1;
    const std::int64_t ligneReversee = LigneDe(p, liquidations[1], ligneBudget);
    {
        rev::TdmReversements r(ordonnateurs[0]->Dm(), ordonnateurs[0]->Context(), {});
        rev::TSaisieReversement s;
        s.ligneId = ligneReversee;
        s.montantOffert = r.MontantReversable(ligneReversee);
        ASSERT_EQ(s.montantOffert, depenses[1].lignes[0].montant) << "a line mandated whole can give back all of it";
        s.fournisseurId = r.GetFournisseurID(ligneReversee);
        s.montant = reverse;
        s.reference = kAvoir;
        s.noAvoir = QStringLiteral("AV-AN-1");
        s.nbPieces = 1;
        s.marche = r.LireMarcheLiquidation(ligneReversee);
        s.avecMarche = !s.marche.empty();
        rev::TdmReversements::RepartirMarche(s.marche, s.montant);
        ASSERT_EQ(r.ControlerSaisie(0, -1, s, true, [](const QString&) { return true; }), QString());
        // More than the line can give is refused by the save, which re-reads the line under lock,
        // and nothing is written.
        rev::TSaisieReversement trop = s;
        trop.montant = s.montantOffert + Euros("0.01");
        rev::TdmReversements::RepartirMarche(trop.marche, trop.montant);
        const long long avant = Entier(p, QStringLiteral("SELECT COUNT(*) FROM REVERSEMENTS"));
        const auto refus = r.Enregistrer(0, trop, {}, [] { return true; });
        EXPECT_EQ(refus.issue, rev::Issue::Refusee);
        EXPECT_EQ(refus.message, rev::textes::Depassement());
        EXPECT_EQ(Entier(p, QStringLiteral("SELECT COUNT(*) FROM REVERSEMENTS")), avant) << "a refused reversement writes nothing";
        const auto res = r.Enregistrer(0, s, {}, [] { return true; });
        ASSERT_EQ(res.issue, rev::Issue::Sauvee) << res.message.toStdString();
        reversement = res.id;
    }

    // Its reversal order, on a slip printed from its preview: only a printed slip is kept.
    int bordereauReversement = 0;
    QStringList pagesReversement;
    {
        pilvo::reversal::TdmBordereauxReversement slips(ordonnateurs[0]->Dm(), ordonnateurs[0]->Context());
        const auto param = pilvo::orders::TParametresMandatement::De(p, ordonnateurs[0]->Context(), QStringLiteral("0,.00"),
                                                                    QStringLiteral("dd/mm/yyyy"));
        const auto r = slips.EditionBordereau([&](std::int64_t id) {
            auto doc = pilvo::reversal::MettreEnPageBordereauReversement(slips, id, param);
            const Impression i = Imprimer(doc.Principal(), *doc.document);
            pagesReversement = i.pages;
            return i.imprime;
        });
        ASSERT_EQ(r.issue, pilvo::orders::TIssueGeneration::Cree) << r.message.toStdString();
        bordereauReversement = static_cast<int>(Entier(p, QStringLiteral("SELECT NUMERO FROM BORDEREAUX WHERE BORDEREAU_ID = :B"),
                                                       {{QStringLiteral("B"), r.bordereauId}}));
    }
    ASSERT_FALSE(pagesReversement.isEmpty()) << "the reversal slip was not printed";
    EXPECT_TRUE(pagesReversement.join(QLatin1Char('\f')).contains(reverse.toString(2).replace(QLatin1Char('.'), QLatin1Char(','))) ||
                pagesReversement.join(QLatin1Char('\f')).contains(reverse.toString(2)))
        << "the reversal order prints its amount";
    EXPECT_EQ(Entier(p, QStringLiteral("SELECT COUNT(*) FROM REVERSEMENTS WHERE REVERSEMENT_ID = :R AND ORDRE_REVERSEMENT_ID IS NOT NULL"),
                     {{QStringLiteral("R"), reversement}}),
              1)
        << "the reversement is on its order";
    {
        rev::TdmReversements r(ordonnateurs[0]->Dm(), ordonnateurs[0]->Context(), {});
        EXPECT_EQ(r.MontantReversable(ligneReversee), depenses[1].lignes[0].montant - reverse)
            << "the line gives no more than what its reversal order left";
    }

    // The re-imputation, from the first expense's 6068 line onto a budget line of the same service
    // with another account: it waits for its certificate.
    const std::int64_t source = LigneDe(p, liquidations[0], ligneBudget);
    int ligneRecue = -1;
    QString compteRecu;
    {
        rei::TdmReimputations r(ordonnateurs[0]->Dm(), ordonnateurs[0]->Context(), {});
        rev::TdmReversements rv(ordonnateurs[0]->Dm(), ordonnateurs[0]->Context(), {});
        rei::TLigneReimputation origine;
        ASSERT_TRUE(r.FillLigneReimputation(origine, source, QStringLiteral("D")));
        rei::TSaisieReimputation s;
        s.type = rei::trMandat;
        s.sourceId = source;
        s.montantOffert = rv.MontantReversable(source);
        for (const auto& l : r.LignesBudgetaires(rei::trMandat))
            if (l.codeService == origine.codeService && l.numeroCompte != origine.numeroCompte && l.disponible >= reimpute &&
                l.numeroCompte.startsWith(QStringLiteral("60"))) {
                rei::TLigneRecue recue = l;
                recue.montant = reimpute;
                s.lignes = {recue};
                ligneRecue = l.imputationId;
                compteRecu = l.numeroCompte.trimmed();
                break;
            }
        ASSERT_GT(ligneRecue, 0) << "no other account of service " << origine.codeService.toStdString() << " to re-impute onto";
        EXPECT_EQ(rei::TdmReimputations::ControlerLigne(s.lignes.front(), {}, -1, origine, rei::trMandat), QString());
        ASSERT_EQ(r.ControlerSaisie(s, origine), QString());
        const auto res = r.Enregistrer(0, s, origine, {});
        ASSERT_EQ(res.issue, rei::Issue::Sauvee) << res.message.toStdString();
        EXPECT_EQ(r.GetBudgetaire(res.id), QStringLiteral("N")) << "another account: the re-imputation needs its certificate";
    }
    const Compteurs recueAvant = LireCompteurs(p, ligneRecue);

    // Its certificate, numbered and printed: the number is kept only once the print completed.
    QStringList pagesCertificat;
    int certificat = 0, enAttenteCertificat = 0;
    std::vector<std::int64_t> certifies;
    {
        pilvo::certificates::TdmCertificats certificats(ordonnateurs[0]->Dm(), ordonnateurs[0]->Context());
        // The demonstration's own re-imputation waiting for its certificate is certified in the same run.
        const auto attente = certificats.VoirListeReimputationsEnAttente();
        ASSERT_FALSE(attente.empty());
        enAttenteCertificat = static_cast<int>(attente.size());
        const int numero = certificats.GetNouveauNumero();
        const auto r = certificats.Editer([&](db::Dataset& lignes) {
            auto etat = pilvo::certificates::CreerCertificats(lignes, TEntetePage::Lire(p, kEtablissement),
                                                              certificats.LireSignataires(), 2);
            const Impression i = Imprimer(*etat, *etat->render());
            pagesCertificat = i.pages;
            return i.imprime;
        });
        ASSERT_EQ(r.issue, pilvo::certificates::IssueEdition::Editee) << r.message.toStdString();
        ASSERT_EQ(r.ids.size(), static_cast<std::size_t>(enAttenteCertificat));
        certifies = r.ids;
        EXPECT_TRUE(certificats.VoirListeReimputationsEnAttente().empty());
        certificat = static_cast<int>(Entier(p, QStringLiteral("SELECT CE.NUMERO FROM CERTIFICATS_REIMPUTATION CE JOIN REIMPUTATIONS R ON "
                                                                "R.CERTIFICAT_REIMPUTATION_ID = CE.CERTIFICAT_REIMPUTATION_ID WHERE "
                                                                "R.LIQUIDATION_IMPUTATION_ID = :S"),
                                             {{QStringLiteral("S"), source}}));
        EXPECT_GE(certificat, numero) << "the run numbers on from the highest certificate";
    }
    ASSERT_FALSE(pagesCertificat.isEmpty()) << "the certificate was not printed";
    {
        // Each certificate on its own pages: the year's names its number and amount.
        QString page;
        for (const QString& x : pagesCertificat)
            if (x.contains(QStringLiteral("N° : %1").arg(certificat))) page = x;
        ASSERT_FALSE(page.isEmpty()) << "no printed page carries certificate " << certificat;
        EXPECT_TRUE(page.contains(QStringLiteral("CERTIFICAT DE REIMPUTATION DE DEPENSES")));
        EXPECT_TRUE(page.contains(reimpute.toString(2)) || page.contains(reimpute.toString(2).replace(QLatin1Char('.'), QLatin1Char(','))));
    }

    // The budget program's counters: the reversement on the line it refunds, the certified
    // re-imputation's charge moved from the source's line to the receiving one (the demonstration's
    // certificate of the same run moves its own amount between the same two lines).
    const Compteurs origineApres = LireCompteurs(p, ligneBudget), recueApres = LireCompteurs(p, ligneRecue);
    const Currency autresOrigine = DeplaceParLesAutres(p, ligneBudget, certifies, source);
    const Currency autresRecue = DeplaceParLesAutres(p, ligneRecue, certifies, source);
    EXPECT_EQ(origineApres.reversements - origineAvant.reversements, reverse) << "the budget line takes the reversement";
    EXPECT_EQ(origineAvant.chargesBrutes - origineApres.chargesBrutes + autresOrigine, reimpute)
        << "the source's line gives the re-imputation";
    EXPECT_EQ(recueApres.chargesBrutes - recueAvant.chargesBrutes - autresRecue, reimpute)
        << "the receiving line takes the re-imputation";
    e.Ajouter(QStringLiteral("reversement sur ordre du bordereau ") + QString::number(bordereauReversement), reverse);
    e.Ajouter(QStringLiteral("réimputation du certificat ") + QString::number(certificat) + QStringLiteral(" vers ") + compteRecu,
              reimpute);
    e.Ajouter(QStringLiteral("ligne %1 : charges brutes avant / après").arg(ligneBudget),
              origineAvant.chargesBrutes.toString(2) + QStringLiteral(" / ") + origineApres.chargesBrutes.toString(2));
    e.Ajouter(QStringLiteral("ligne %1 : reversements avant / après").arg(ligneBudget),
              origineAvant.reversements.toString(2) + QStringLiteral(" / ") + origineApres.reversements.toString(2));
    e.Ajouter(QStringLiteral("ligne %1 : charges brutes avant / après").arg(ligneRecue),
              recueAvant.chargesBrutes.toString(2) + QStringLiteral(" / ") + recueApres.chargesBrutes.toString(2));
    Livres(QStringLiteral("réimputation et reversement saisis"));

    // The entries set that carries them, read back by dbfread: the reversal order (RV) and the
    // certificate's receiving line (MR) with the fields their receiver reads.
    QTemporaryDir dbf, transfert, reception;
    ASSERT_TRUE(dbf.isValid() && transfert.isValid() && reception.isValid());
    const auto jeuEnvoye = road::Envoyer(*ordonnateurs[0], dbf.path(), transfert.path());
    {
        const auto jeu = LireJeu(jeuEnvoye.zip);
        const auto f = jeu.find(QStringLiteral("TRECRI.DBF"));
        ASSERT_TRUE(f != jeu.end()) << "the entries set has no TRECRI.DBF";
        for (const char* champ : {"ECRCOD C 2.0", "MONTANT N 20.4", "FANUM N 11.0", "FANTNUM N 11.0", "FRNCERT C 5.0",
                                  "TRREF C 40.0", "ORDVAREC C 1.0", "BORD C 4.0", "NORD C 5.0"})
            EXPECT_TRUE(f->second.champs.contains(QString::fromLatin1(champ))) << "TRECRI.DBF lays out " << champ << " otherwise";
        const auto numeroLiquidation = [&](std::int64_t id) {
            return Entier(p, QStringLiteral("SELECT NUMERO FROM LIQUIDATIONS WHERE LIQUIDATION_ID = :L"), {{QStringLiteral("L"), id}});
        };
        Currency rv, mr, autres;
        int lignesRv = 0, lignesMr = 0;
        for (const auto& v : f->second.lignes) {
            const QJsonObject l = v.toObject();
            const auto montant = Currency::parse(l.value(QStringLiteral("MONTANT")).toVariant().toString());
            ASSERT_TRUE(montant.has_value());
            const QString code = l.value(QStringLiteral("ECRCOD")).toString();
            if ((code == QLatin1String("MR") && l.value(QStringLiteral("FRNCERT")).toString().trimmed().toInt() != certificat) ||
                (code == QLatin1String("RV") && l.value(QStringLiteral("TRREF")).toString().trimmed() != kAvoir)) {
                // The demonstration's reversements and certificate, on the same slip and run.
                autres += *montant;
            } else if (code == QLatin1String("RV")) {
                rv += *montant;
                ++lignesRv;
                EXPECT_EQ(l.value(QStringLiteral("FANTNUM")).toVariant().toLongLong(), numeroLiquidation(liquidations[1]))
                    << "the reversal order names the refunded liquidation";
                EXPECT_EQ(l.value(QStringLiteral("BORD")).toString().trimmed(), QString::number(bordereau.numeroBordereau))
                    << "the reversal order names the refunded mandate's slip";
            } else if (code == QLatin1String("MR")) {
                mr += *montant;
                ++lignesMr;
                EXPECT_EQ(l.value(QStringLiteral("FRNCERT")).toString().trimmed().toInt(), certificat);
                EXPECT_EQ(l.value(QStringLiteral("NCMPTE")).toString().trimmed(), compteRecu);
                EXPECT_EQ(l.value(QStringLiteral("FANTNUM")).toVariant().toLongLong(), numeroLiquidation(liquidations[0]))
                    << "the receiving line names its origin's liquidation";
            } else {
                ADD_FAILURE() << "the set carries an entry " << code.toStdString() << " the corrections did not make";
            }
        }
        EXPECT_EQ(lignesRv, 1);
        EXPECT_EQ(rv, reverse);
        EXPECT_EQ(lignesMr, 1);
        EXPECT_EQ(mr, reimpute);
        e.Ajouter(QStringLiteral("jeu ") + QFileInfo(jeuEnvoye.zip).fileName() + QStringLiteral(" : RV / MR / ceux de la démonstration"),
                  rv.toString(2) + QStringLiteral(" / ") + mr.toString(2) + QStringLiteral(" / ") + autres.toString(2));
    }

    // General accounting: received and confirmed on the first workstation, validated on the second.
    ASSERT_TRUE(road::Recevoir(*comptables[0], transfert.path(), reception.path()).zipMarque);
    auto& g = comptables[0]->C();
    {
        ledrin::budget_exchange::TdmVisuEcritureAttente attente(comptables[0]->Dm(), comptables[0]->Context());
        // The accountant takes the year's two corrections; the demonstration's stay waiting.
        const std::int64_t rv = Entier(g, QStringLiteral("SELECT COALESCE(MAX(OPERATION_BUDGETAIRE_ID), 0) FROM OPERATIONS_BUDGETAIRES "
                                                         "WHERE ETSNUM = :E AND ECRCOD = 'RV' AND TRREF = :R AND DATE_VALIDATION IS NULL"),
                                       {{QStringLiteral("E"), kEtablissement}, {QStringLiteral("R"), kAvoir}});
        ASSERT_GT(rv, 0) << "the reversal order was not received";
        ASSERT_TRUE(ConfirmerEcritureAutomatique(*comptables[0], rv)) << "the reversal order could not be confirmed";

        // The certificate's lines, grouped by service and nature account as its dialog shows them.
        auto q = db::OpenStatement(g, QStringLiteral("SELECT CAST(FANTNUM AS CHAR), FRNCERT FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = :E "
                                                     "AND ECRCOD = 'MR' AND TRIM(FRNCERT) = :C AND DATE_VALIDATION IS NULL"),
                                   {{QStringLiteral("E"), kEtablissement}, {QStringLiteral("C"), QString::number(certificat)}});
        ASSERT_FALSE(q->Eof()) << "the certificate's line was not received";
        const QString fantnum = q->Fields(0).AsString(), frncert = q->Fields(1).AsString();
        q.reset();
        const QString servcodeOrigine =
            Texte(g, QStringLiteral("SELECT COALESCE(MAX(SERVCODE), '') FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = :E AND "
                                    "ECRCOD = 'MD' AND FANUM = :F"),
                  {{QStringLiteral("E"), kEtablissement}, {QStringLiteral("F"), fantnum}});
        ASSERT_FALSE(servcodeOrigine.isEmpty()) << "the re-imputed mandate line is unknown to general accounting";
        const auto groupes = attente.ChargerReimputation(QStringLiteral("MR"), fantnum, frncert);
        ASSERT_EQ(groupes.size(), 1u);
        EXPECT_EQ(groupes.front().somme, reimpute);
        ASSERT_TRUE(groupes.front().nature.has_value()) << "the receiving line's nature account was not resolved";
        ASSERT_EQ(attente.EnregistrerReimputation({}, QStringLiteral("MR"), fantnum, frncert, servcodeOrigine, QString(),
                                                  QStringLiteral("OK"), QString()),
                  ledrin::budget_exchange::TdmVisuEcritureAttente::Resultat::Enregistre);
    }
    Livres(QStringLiteral("réimputation et reversement reçus"));
    auto& g2 = comptables[1]->C();
    const auto avant = Soldes(g2);
    ASSERT_EQ(road::ValiderEcritures(*comptables[1]), QString());
    EXPECT_EQ(Entier(g2, QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = :E AND ((ECRCOD = 'RV' AND TRREF = :R) "
                                        "OR (ECRCOD = 'MR' AND TRIM(FRNCERT) = :C)) AND DATE_VALIDATION IS NOT NULL"),
                     {{QStringLiteral("E"), kEtablissement}, {QStringLiteral("R"), kAvoir}, {QStringLiteral("C"), QString::number(certificat)}}),
              2)
        << "the year's corrections are validated";
    const auto mouvements = Mouvements(avant, Soldes(g2));
    Currency somme;
    for (const auto& [n, d] : mouvements) somme += d;
    EXPECT_EQ(somme, Currency()) << "the corrections' entries balance";
    EXPECT_EQ(Mouvement(mouvements, QStringLiteral("6068")), -(reverse + reimpute)) << "6068 gives the reversement and the re-imputation";
    EXPECT_EQ(Mouvement(mouvements, compteRecu), reimpute) << "the receiving account takes the re-imputation";
    Currency tiers;
    for (const auto& [n, d] : mouvements)
        if (n.startsWith(QLatin1Char('4'))) tiers += d;
    EXPECT_EQ(tiers, reverse) << "the supplier owes the reversement back";
    for (const auto& [n, d] : mouvements) e.Ajouter(QStringLiteral("mouvement du compte ") + n, d);
    e.Ecrire();
    Livres(QStringLiteral("réimputation et reversement validés"));
}

// The year's end: a service done in December whose invoice has not come is mandated by the budget
// program all the same and received by general accounting, where it waits. The accrued-expenses
// account 4081 ("Factures non parvenues") is a payment account of the complementary period only, and
// the validation marks a mandate paid on it for the reversal set only in the closing base once the
// year has changed: before the change 4081 is not offered and the reversal set has nothing to send.
// ExtourneRecueDansLExerciceSuivant takes it on from there.
void LAnnee::ExtourneDeFinDExercice() {
    namespace be = ledrin::budget_exchange;
    Etape e(QStringLiteral("extourne de fin d'exercice"));
    // The chart's accrued-expenses account carries its function from the reference chart: without it
    // the reversal set would never have anything to carry.
    EXPECT_TRUE(db::Exists(comptables[0]->C(),
                           QStringLiteral("SELECT 1 FROM FONCTION_COMPTE F JOIN COMPTES_CG C ON C.COMPTE_REFERENCE_ID = "
                                          "F.COMPTE_REFERENCE_ID WHERE C.ETABLISSEMENT_ID = :E AND C.NUMERO = '4081' AND "
                                          "F.FONCTION_ID = 'CAP'"),
                           {{QStringLiteral("E"), kEtablissement}}));

    // The budget program: committed, liquidated on the supplier's delivery note, mandated, the slip printed.
    depenseFinDExercice = Depense{};
    depenseFinDExercice.numero = QStringLiteral("AN-FNP");
    depenseFinDExercice.reference = QStringLiteral("Maintenance de décembre");
    depenseFinDExercice.fournisseurId = kFournisseur;
    depenseFinDExercice.facture = QStringLiteral("BL-AN-12");
    depenseFinDExercice.lignes.push_back({kImputations[0], Euros("40.00")});
    const std::vector<Depense> fin{depenseFinDExercice};
    const auto engagement = road::Engager(*ordonnateurs[0], fin);
    ASSERT_EQ(engagement.size(), 1u);
    ASSERT_EQ(road::Liquider(*ordonnateurs[1], fin, engagement).size(), 1u);
    const auto mandatement = road::Mandater(*ordonnateurs[1]);
    EXPECT_EQ(mandatement.nbMandats, 1);
    ASSERT_FALSE(PagesPdf(road::ImprimerBordereau(*ordonnateurs[1], mandatement.bordereauId, impressions.path())).isEmpty());
    bordereauFinDExercice = mandatement.numeroBordereau;
    Livres(QStringLiteral("mandat de fin d'exercice"));

    // Sent and received; it waits there for the complementary period.
    QTemporaryDir dbf, transfert, reception, jeuVide;
    ASSERT_TRUE(dbf.isValid() && transfert.isValid() && reception.isValid() && jeuVide.isValid());
    road::Envoyer(*ordonnateurs[0], dbf.path(), transfert.path());
    ASSERT_TRUE(road::Recevoir(*comptables[0], transfert.path(), reception.path()).zipMarque);
    auto& g = comptables[0]->C();
    const db::NamedValues mandat{{QStringLiteral("E"), kEtablissement}, {QStringLiteral("B"), QString::number(bordereauFinDExercice)}};
    EXPECT_EQ(Montant(g, QStringLiteral("SELECT COALESCE(SUM(MONTANT), 0) FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = :E AND ECRCOD = 'MD' "
                                        "AND BORD = :B"),
                      mandat),
              depenseFinDExercice.Total())
        << "the year-end mandate is received";
    {
        // The accrued-expenses account is a payment account of the complementary period only: the
        // current exercise does not offer it.
        be::TdmVisuEcritureAttente attente(comptables[0]->Dm(), comptables[0]->Context());
        for (const auto& c : attente.ComptesPaiement(false, QString()).comptes)
            EXPECT_NE(c.numero.trimmed(), QStringLiteral("4081")) << "4081 offered in the current exercise";
    }

    // In the current exercise nothing is provisional yet: the reversal set has nothing to send and
    // writes no file.
    {
        be::TdmTransfertExtourne jeu(comptables[0]->Dm(), comptables[0]->Context());
        jeu.FixeCheminDBF(jeuVide.path());
        const auto r = jeu.Transferer(-1);
        EXPECT_EQ(r.issue, be::TIssueTransfertExtourne::RienATransferer) << r.message.toStdString();
        EXPECT_TRUE(QDir(jeuVide.path()).entryList(QDir::Files).isEmpty()) << "an empty reversal set leaves no file";
    }
    e.Ajouter(QStringLiteral("mandat de fin d'exercice, bordereau ") + QString::number(bordereauFinDExercice), depenseFinDExercice.Total());
    e.Ajouter(QStringLiteral("reçu, en attente de la période complémentaire"), QStringLiteral("4081 non proposé"));
    e.Ajouter(QStringLiteral("jeu d'extourne avant le changement d'exercice"), QStringLiteral("rien à transférer"));
    e.Ecrire();
    Livres(QStringLiteral("extourne de fin d'exercice"));
}

// After the change of year. The closing base is now the previous exercise: its validation run takes
// the year-end mandate into the closing year's entries and marks it provisional; the accountant
// sends the reversal set (TREXTOUR, TRPREV), read back by dbfread with its layout's fields; the next
// base's budget program receives it as the wizard does, and the mandate becomes a reversal mandate
// of the new year on its "OP-N-1" / "0CAP-" budget line, whose reversal budget takes the amount.
void LAnnee::ExtourneRecueDansLExerciceSuivant() {
    namespace be = ledrin::budget_exchange;
    ASSERT_FALSE(suivante.isEmpty()) << "the reversal set is received after the change of year";
    ASSERT_GT(bordereauFinDExercice, 0) << "no year-end mandate";
    const Currency montant = depenseFinDExercice.Total();
    Etape e(QStringLiteral("extourne reçue dans l'exercice suivant"));
    QTemporaryDir dbf, transfert, travailExtourne;
    ASSERT_TRUE(dbf.isValid() && transfert.isValid() && travailExtourne.isValid());
    // The programs' globals as the later stops expect them, whatever way this one ends.
    struct Globales {
        bool courant = ExerciceCourant;
        int annee = AnneeExercice;
        QDate jour = DateTravail;
        ~Globales() {
            ExerciceCourant = courant;
            AnneeExercice = annee;
            DateTravail = jour;
        }
    } globales;
    QString zip;
    {
        // The program reads the base's constants as it starts: the closing base is the previous exercise.
        Poste comptable(base, ledrin::Program());
        comptable.Dm().InitConstantes();
        comptable.Activer();
        SessionContext ctx = comptable.Context();
        ctx.exerciceCourant = ExerciceCourant;
        EXPECT_FALSE(ctx.exerciceCourant) << "after the change the closing base is the previous exercise";
        auto& g = comptable.C();
        const db::NamedValues mandat{{QStringLiteral("E"), kEtablissement}, {QStringLiteral("B"), QString::number(bordereauFinDExercice)}};
        {
            // The accountant confirms it with 4081 as its payment account, now offered.
            be::TdmVisuEcritureAttente attente(comptable.Dm(), ctx);
            const std::int64_t id = Entier(g, QStringLiteral("SELECT COALESCE(MAX(OPERATION_BUDGETAIRE_ID), 0) FROM OPERATIONS_BUDGETAIRES "
                                                             "WHERE ETSNUM = :E AND ECRCOD = 'MD' AND BORD = :B AND DATE_VALIDATION IS NULL"),
                                           mandat);
            ASSERT_GT(id, 0) << "the year-end mandate did not wait for the complementary period";
            ASSERT_TRUE(attente.ChargerOperation(id));
            const auto o = attente.Courante();
            ASSERT_TRUE(o.nature.has_value());
            std::int64_t compteCap = -1;
            for (const auto& c : attente.ComptesPaiement(false, QString()).comptes)
                if (c.numero.trimmed() == QLatin1String("4081")) compteCap = c.id;
            ASSERT_GT(compteCap, 0) << "4081 is not offered as the mandate's payment account";
            const std::int64_t liaison = o.liaison ? *o.liaison : [&] {
                const auto l = attente.ComptesLiaison(o.ecrcod, attente.CompteLiaisonPropose(o.ncmpte), QString());
                return l.comptes.empty() ? std::int64_t{-1} : l.comptes[static_cast<std::size_t>(std::max(l.selection, 0))].id;
            }();
            ASSERT_GT(liaison, 0);
            EXPECT_EQ(attente.RoutePaiement(compteCap), be::TdmVisuEcritureAttente::kPaiementImmediat);
            ASSERT_EQ(attente.EnregistrerMandat(*o.nature, liaison, false, false, false, QString(), QStringLiteral("OK"), QString(),
                                                compteCap),
                      be::TdmVisuEcritureAttente::Resultat::Enregistre);
        }
        const auto avant = Soldes(g);
        ASSERT_EQ(be::TdmValidationEcritureAuto(comptable.Dm(), ctx).Executer(), QString());
        const auto mouvements = Mouvements(avant, Soldes(g));
        EXPECT_EQ(Mouvement(mouvements, QStringLiteral("6068")), montant) << "the year-end mandate is charged to the closing year";
        EXPECT_EQ(Mouvement(mouvements, QStringLiteral("4081")), -montant) << "and owed on the accrued-expenses account";
        const db::NamedValues agence{{QStringLiteral("E"), kEtablissement}};
        const QString marques = QStringLiteral("SELECT CONCAT(COUNT(*), '/', CAST(COALESCE(SUM(MONTANT), 0) AS DECIMAL(15,2))) FROM "
                                               "OPERATIONS_BUDGETAIRES WHERE ETSNUM = :E AND TRANSFERT_EXTOURNE = :T");
        EXPECT_EQ(Texte(g, marques, {{QStringLiteral("E"), kEtablissement}, {QStringLiteral("T"), QStringLiteral("A")}}),
                  QStringLiteral("1/") + montant.toString(2))
            << "the validation marks the provisional item, and only it";
        {
            be::TdmVisuTransfertExtourne visu(comptable.Dm(), ctx);
            const auto arbre = visu.ConstruireArbre();
            ASSERT_FALSE(arbre.empty());
            EXPECT_EQ(arbre.front().id, -1) << "the waiting node comes first";
            auto& q = visu.VoirListeExtourne(-1, QStringLiteral("MD"));
            int lignes = 0;
            for (q.First(); !q.Eof(); q.Next()) {
                ++lignes;
                EXPECT_EQ(q.FieldByName(QStringLiteral("MONTANT")).AsCurrency(), montant);
            }
            EXPECT_EQ(lignes, 1) << "the window lists the waiting mandate";
        }
        be::TdmTransfertExtourne jeu(comptable.Dm(), ctx);
        jeu.FixeCheminDBF(dbf.path());
        const auto r = jeu.Transferer(-1);
        ASSERT_EQ(r.issue, be::TIssueTransfertExtourne::Effectue) << r.message.toStdString();
        EXPECT_EQ(r.lignes, 1);
        EXPECT_EQ(Texte(g, marques, {{QStringLiteral("E"), kEtablissement}, {QStringLiteral("T"), QStringLiteral("T")}}),
                  QStringLiteral("1/") + montant.toString(2))
            << "the item sent is stamped with its set";
        TdmTransferts transferts(comptable.Dm(), ctx);
        ASSERT_TRUE(transferts.ZipTransfert(dbf.path(), transfert.path() + QStringLiteral("/"), be::FichiersExtourne(), r.numero,
                                            kEtablissement, be::TypeTransfertExtourne()));
        const QStringList zips = QDir(transfert.path()).entryList(QDir::Files);
        ASSERT_EQ(zips.size(), 1);
        zip = QDir(transfert.path()).filePath(zips.front());
        // Sent once: a second sending finds nothing waiting.
        QTemporaryDir encore;
        be::TdmTransfertExtourne second(comptable.Dm(), ctx);
        second.FixeCheminDBF(encore.path());
        EXPECT_EQ(second.Transferer(-1).issue, be::TIssueTransfertExtourne::RienATransferer);
        e.Ajouter(QStringLiteral("validation de la période complémentaire : 6068 / 4081"),
                  Mouvement(mouvements, QStringLiteral("6068")).toString(2) + QStringLiteral(" / ") +
                      Mouvement(mouvements, QStringLiteral("4081")).toString(2));
        e.Ajouter(QStringLiteral("jeu ") + QFileInfo(zip).fileName(), QString::number(r.lignes) + QStringLiteral(" mandat prévisionnel"));
    }
    Livres(QStringLiteral("jeu d'extourne envoyé"));
    {
        // The set as another dBase reader reads it: TRPREV laid out field by field as its receiver
        // reads it, the mandate at its amount with its slip and supplier.
        const auto lu = LireJeu(zip);
        ASSERT_TRUE(lu.count(QStringLiteral("TREXTOUR.DBF"))) << "the reversal set has no TREXTOUR.DBF";
        const auto prev = lu.find(QStringLiteral("TRPREV.DBF"));
        ASSERT_TRUE(prev != lu.end()) << "the reversal set has no TRPREV.DBF";
        QStringList disposition;
        for (const auto& c : be::ChampsPrevisionnels())
            disposition << QStringLiteral("%1 %2 %3.%4").arg(QString::fromLatin1(c.nom).toUpper()).arg(QLatin1Char(c.type)).arg(c.longueur).arg(c.decimales);
        EXPECT_EQ(prev->second.champs, disposition);
        ASSERT_EQ(prev->second.lignes.size(), 1);
        const QJsonObject l = prev->second.lignes.first().toObject();
        EXPECT_EQ(Currency::parse(l.value(QStringLiteral("MONTANT")).toVariant().toString()), montant);
        EXPECT_EQ(l.value(QStringLiteral("ECRCOD")).toString(), QStringLiteral("MD"));
        EXPECT_EQ(l.value(QStringLiteral("BORD")).toString().trimmed().toInt(), bordereauFinDExercice);
        EXPECT_EQ(l.value(QStringLiteral("NCMPTE")).toString().trimmed(), QStringLiteral("6068"));
        EXPECT_FALSE(l.value(QStringLiteral("DEJA")).toBool()) << "a set not received yet";
        const QJsonArray ent = lu.at(QStringLiteral("TREXTOUR.DBF")).lignes;
        ASSERT_EQ(ent.size(), 1);
        EXPECT_EQ(ent.first().toObject().value(QStringLiteral("ETSNUM")).toString().trimmed(), kEtablissement);
    }
    {
        // The next year's budget program receives it.
        Poste ordonnateur(suivante, pilvo::Program());
        ordonnateur.Dm().InitConstantes();
        ordonnateur.Activer();
        AnneeExercice = kAnneeSuivante;
        DateTravail = QDate(kAnneeSuivante, 1, 10);
        SessionContext ctx = ordonnateur.Context();
        ctx.exerciceCourant = ExerciceCourant;
        EXPECT_TRUE(ctx.exerciceCourant) << "the next base is the current exercise";
        ctx.anneeExercice = kAnneeSuivante;
        ctx.dateTravail = DateTravail;
        auto& n = ordonnateur.C();
        {
            // The next year's budget is still to come: the authorising officer opens the general
            // service "ALO" (where the reception puts a mandate whose service the new year has not
            // opened) and the reversal's domain and activities in the references window, which the
            // reception requires.
            pilvo::references::TdmReferences references(ordonnateur.Dm(), ctx);
            if (references.NbCodeServiceRef(QStringLiteral("ALO")) == 0) {
                TransactionGuard t(ordonnateur.Dm());
                references.InsereServiceRef(ordonnateur.Dm().GetNewId(), QStringLiteral("ALO"), QStringLiteral("O"), QStringLiteral("G"),
                                            QStringLiteral("Administration et logistique"), QStringLiteral("N"));
                t.Commit();
            }
            if (references.NbCodeDomaine(QStringLiteral("OP-N-1")) == 0)
                references.AjouterDomaine(QStringLiteral("OP-N-1"), QStringLiteral("Opérations de l'exercice antérieur"));
            if (references.NbCodeActivite(QStringLiteral("0CAP-")) == 0)
                references.AjouterActivite(QStringLiteral("0CAP-"), QStringLiteral("Opérations en capital"), QStringLiteral("N"), QString());
            if (references.NbCodeActivite(QStringLiteral("0PAR-")) == 0)
                references.AjouterActivite(QStringLiteral("0PAR-"), QStringLiteral("Participations"), QStringLiteral("N"), QString());
        }
        pilvo::reversals::TdmAssistRecepExtourne reception(ordonnateur.Dm(), ctx);
        reception.FixeCheminDBF(travailExtourne.path());
        QStringList questions;
        const QString refus = reception.Controler(zip, {[&](const QString& q) {
            questions << q;
            return true;
        }});
        ASSERT_EQ(refus, QString()) << "the next year refuses the reversal set";
        ASSERT_TRUE(reception.ChargerExtourne()) << reception.Message().toStdString();
        const auto lignes = reception.Lignes();
        ASSERT_EQ(lignes.size(), 1u);
        for (const auto* l : lignes) {
            e.Ajouter(QStringLiteral("ligne : ") + l->ecrcodLib + QStringLiteral(" ") + l->raisonSociale.left(20) +
                          QStringLiteral(" ") + l->service + QStringLiteral(" ") + l->compte,
                      l->montant);
            EXPECT_EQ(l->montant, montant);
        }
        ASSERT_TRUE(reception.PeutContinuer()) << "a line is left to modify";
        reception.Enregistrer();
        const auto documents = reception.EditerListe();
        ASSERT_FALSE(documents.empty()) << "the reception prints no document";
        QStringList pages;
        for (const auto& d : documents) pages << Imprimer(*d, *d->render()).pages;
        EXPECT_FALSE(pages.isEmpty()) << "the reception's documents were not printed";
        EXPECT_EQ(reception.Terminer(), QString()) << "the flagged zip did not take the received one's place";
        const QString extournes = QStringLiteral(
            "SELECT CONCAT(COUNT(*), '/', CAST(COALESCE(SUM(X.MONTANT), 0) AS DECIMAL(15,2))) FROM MANDATS_EXTOURNES X "
            "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = X.IMPUTATION_ID JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID "
            "JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID WHERE D.CODE = 'OP-N-1' AND A.CODE = '0CAP-'");
        EXPECT_EQ(Texte(n, extournes), QStringLiteral("1/") + montant.toString(2)) << "one reversal mandate on OP-N-1 / 0CAP-";
        EXPECT_EQ(Montant(n, QStringLiteral("SELECT COALESCE(SUM(I.BUDGETISE_EXTOURNE), 0) FROM IMPUTATIONS I JOIN MANDATS_EXTOURNES X ON "
                                            "X.IMPUTATION_ID = I.IMPUTATION_ID")),
                  montant)
            << "the reversal mandate's budget line budgets the amount for its reversal";
        EXPECT_EQ(Entier(n, QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS WHERE ORIGINE = 'EX'")), 1) << "the reception is recorded";
        {
            // The reversal mandate stays to be realised by a definitive liquidation: until then the
            // next base's own change of year lists it among the reversal orders not realised, and
            // prints the list before it goes on.
            auto mandats = torvane::rollover::RequeteMandatsExtourne(n);
            auto recettes = torvane::rollover::RequeteRecettesExtourne(n);
            ASSERT_FALSE(mandats->IsEmpty()) << "the reversal mandate is not listed as still to realise";
            EXPECT_TRUE(recettes->IsEmpty());
            int lignesListe = 0;
            for (mandats->First(); !mandats->Eof(); mandats->Next()) {
                ++lignesListe;
                EXPECT_EQ(mandats->FieldByName(QStringLiteral("MONTANT")).AsCurrency(), montant);
                EXPECT_EQ(mandats->FieldByName(QStringLiteral("MONTANT_REALISE")).AsCurrency(), Currency());
                EXPECT_EQ(mandats->FieldByName(QStringLiteral("NO_BORDEREAU")).AsString().trimmed().toInt(), bordereauFinDExercice);
            }
            EXPECT_EQ(lignesListe, 1);
            EXPECT_FALSE(torvane::rollover::TitreExtourne(true, false).isEmpty());
            TEntetePage entete = TEntetePage::Lire(n, kEtablissement);
            entete.exercice = kAnneeSuivante;
            if (!entete.dateTravail.isValid()) entete.dateTravail = DateTravail;
            auto liste = torvane::rollover::CreerListeExtourne(*mandats, *recettes, entete, QStringLiteral("0,.00"));
            const QString texte = Imprimer(*liste, *liste->render()).pages.join(QLatin1Char('\f'));
            EXPECT_TRUE(texte.contains(montant.toString(2)) || texte.contains(montant.toString(2).replace(QLatin1Char('.'), QLatin1Char(','))))
                << "the list of reversal orders to realise prints the mandate: " << texte.toStdString();
            e.Ajouter(QStringLiteral("mandats d'extourne à réaliser (liste du prochain changement)"), QString::number(lignesListe));
        }
        {
            // The same set offered again: refused on its first page, nothing received twice.
            QTemporaryDir encore;
            pilvo::reversals::TdmAssistRecepExtourne deuxieme(ordonnateur.Dm(), ctx);
            deuxieme.FixeCheminDBF(encore.path());
            const QString refusDeuxieme = deuxieme.Controler(zip, {[](const QString&) { return true; }});
            EXPECT_FALSE(refusDeuxieme.isEmpty()) << "a reversal set received once is received again";
            e.Ajouter(QStringLiteral("le même jeu présenté de nouveau"), refusDeuxieme.simplified().left(60));
            EXPECT_EQ(Texte(n, extournes), QStringLiteral("1/") + montant.toString(2));
        }
        e.Ajouter(QStringLiteral("mandats d'extourne de ") + QString::number(kAnneeSuivante), Texte(n, extournes));
        e.Ajouter(QStringLiteral("pages imprimées"), QString::number(pages.size()));
        EXPECT_TRUE(QFileInfo::exists(zip));
        EXPECT_TRUE(LireJeu(zip).at(QStringLiteral("TRPREV.DBF")).lignes.first().toObject().value(QStringLiteral("DEJA")).toBool())
            << "the received zip is flagged";
    }
    e.Ecrire();
    Livres(QStringLiteral("extourne reçue dans l'exercice suivant"));
}

}  // namespace qor::road::annee
