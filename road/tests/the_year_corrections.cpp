// The year's corrections: a re-imputation and a reversement on the year's own mandates, certified
// and carried to general accounting by the entries set; and the year-end reversal of the provisional
// items, sent by general accounting and received by the budget program of the next year.
#include "ledrin/budget_exchange/entries/entries_reception.h"
#include "pilvo/corrections/certificates/certificate_report.h"
#include "pilvo/corrections/certificates/certificates.h"
#include "pilvo/corrections/reimputations/reimputations.h"
#include "pilvo/corrections/reversements/reversements.h"
#include "pilvo/orders/reversal/reversal_slips.h"
#include "road/tests/the_year.h"

namespace qor::road::annee {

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
            bool imprime = false;
            QObject::connect(&doc.Principal(), &report::Report::printingCompleted, [&imprime] { imprime = true; });
            const QString pdf = report::runHeadless(doc.Principal(), *doc.document, *report::headless());
            if (!pdf.isEmpty()) pagesReversement = PagesPdf(pdf);
            return imprime;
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
            bool imprime = false;
            QObject::connect(etat.get(), &report::Report::printingCompleted, [&imprime] { imprime = true; });
            const auto doc = etat->render();
            const QString pdf = report::runHeadless(*etat, *doc, *report::headless());
            if (!pdf.isEmpty()) pagesCertificat = PagesPdf(pdf);
            return imprime;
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
        ASSERT_TRUE(attente.ChargerOperation(rv));
        const auto o = attente.Courante();
        const auto choisir = [](const ledrin::budget_exchange::TdmVisuEcritureAttente::ListeComptes& l) -> std::int64_t {
            if (l.comptes.empty()) return -1;
            return l.comptes[static_cast<std::size_t>(l.selection >= 0 ? l.selection : 0)].id;
        };
        const std::int64_t nature = o.nature ? *o.nature : choisir(attente.ComptesNature(o.ncmpte, QString()));
        const std::int64_t liaison =
            o.liaison ? *o.liaison : choisir(attente.ComptesLiaison(o.ecrcod, attente.CompteLiaisonPropose(o.ncmpte), QString()));
        ASSERT_GT(nature, 0);
        ASSERT_GT(liaison, 0);
        ASSERT_TRUE(attente.modifEcritureAuto(nature, liaison, QString(), QStringLiteral("OK"), QString()));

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

// The year-end reversal of the provisional items (not driven here yet).
void LAnnee::ExtourneDeFinDExercice() { Livres(QStringLiteral("extourne de fin d'exercice")); }

}  // namespace qor::road::annee
