// The receivables general accounting hands to a cash office in the year: the CREANCES set sent by
// the accounting officer's workstation, read back by another dBase reader, received by the cash
// office's workstation and one of its receivables collected there.
#include "framework/tools.h"
#include "framework/transfers.h"
#include "ledrin/receipts/cash_office/receivables_transfer.h"
#include "road/tests/the_year.h"
#include "vavuv/receptions/receivables_reception.h"

namespace qor::road::annee {

namespace {

// M. FABRE's cash office of receipts at COLLEGE BALZAC: its number in the cash office program, its
// establishment, and the pupil's receivable it collects (the demonstration's one paid in part).
constexpr int kRegieFabre = 103;
const QString kCollegeRegie = QStringLiteral("0750002B");
const QString kCreanceEncaissee = QStringLiteral("18CB130000163");

// The fields the cash office's reception reads in the CREANCES set, as "name type length.decimals":
// a set laid out otherwise is of no use to its receiver.
const std::map<QString, QStringList>& DispositionCreances() {
    static const std::map<QString, QStringList> d{
        {QStringLiteral("CADATE.DBF"),
         {QStringLiteral("ZCADATE D 8.0"), QStringLiteral("ZCADHAB D 8.0"), QStringLiteral("ZCAETSN C 8.0"),
          QStringLiteral("ZCAREGIE C 10.0")}},
        {QStringLiteral("FCAREG.DBF"),
         {QStringLiteral("ETSNUM C 8.0"), QStringLiteral("CANUM C 13.0"), QStringLiteral("CAORI C 1.0"), QStringLiteral("C4CODE C 7.0"),
          QStringLiteral("CAREF C 30.0"), QStringLiteral("CARESP C 40.0"), QStringLiteral("CAADRESP C 40.0"),
          QStringLiteral("CACORESP C 30.0"), QStringLiteral("CACDPRESP C 5.0"), QStringLiteral("CABDRESP C 40.0"),
          QStringLiteral("CATDEB N 19.3"), QStringLiteral("CATCRED N 19.3"), QStringLiteral("CAFACTN C 13.0")}},
        {QStringLiteral("FLCAREG.DBF"),
         {QStringLiteral("CATRIM C 1.0"), QStringLiteral("CANUM C 13.0"), QStringLiteral("CADATE D 8.0"),
          QStringLiteral("CADEBIT N 19.3"), QStringLiteral("CACREDIT N 19.3"), QStringLiteral("C4CODE C 7.0")}},
    };
    return d;
}

// An amount of the set as dbfread gives it.
Currency MontantLu(const QJsonObject& ligne, const char* champ) {
    const auto m = Currency::parse(ligne.value(QString::fromLatin1(champ)).toVariant().toString());
    EXPECT_TRUE(m.has_value()) << champ << " is not read as an amount";
    return m.value_or(Currency());
}

// What a receivable is worth and what it has realised, to the cent, by its number.
struct Du {
    Currency total, realise;
    bool operator==(const Du& o) const { return total == o.total && realise == o.realise; }
};
std::ostream& operator<<(std::ostream& os, const Du& d) {
    return os << d.total.toString(2).toStdString() << " / " << d.realise.toString(2).toStdString();
}
using Dus = std::map<QString, Du>;

// The receivables general accounting may hand to the cash office (open, on a sent and usable nature
// of its open authorisation), as its base holds them.
Dus DusComptabiliteGenerale(db::Connection& c) {
    Dus d;
    auto q = db::OpenStatement(
        c,
        QStringLiteral("SELECT C.NUMERO, V.MONTANT_TOTAL, C.MONTANT_REALISE FROM CREANCES C JOIN VERSIONS_CREANCES V ON "
                       "V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' AND V.ANNULEE = 'N' JOIN NATURES_RECETTES N ON "
                       "N.COMPTE_CG_ID = V.COMPTE_CG_ID AND N.TRANSFERE = 'O' AND N.UTILISABLE = 'O' JOIN HABILITATIONS_REGIES H ON "
                       "H.HABILITATION_VAVUV_ID = N.HABILITATION_VAVUV_ID AND H.TRANSFERE = 'O' AND H.DATE_CLOTURE IS NULL "
                       "JOIN REGISSEURS R ON R.REGISSEUR_ID = H.REGISSEUR_ID WHERE H.ETABLISSEMENT_ID = :E AND H.NUMERO = 1 "
                       "AND R.NOM = 'M. FABRE' AND C.ETABLISSEMENT_ID = :E AND C.EN_ATTENTE = 'N' "
                       "AND C.MONTANT_REALISE < V.MONTANT_TOTAL"),
        {{QStringLiteral("E"), kCollegeRegie}});
    for (; !q->Eof(); q->Next()) d[q->Fields(0).AsString().trimmed()] = {q->Fields(1).AsCurrency(), q->Fields(2).AsCurrency()};
    return d;
}

// The cash office's receivables, as its reception wrote them.
Dus DusRegie(db::Connection& c) {
    Dus d;
    auto q = db::OpenStatement(c, QStringLiteral("SELECT NUMERO, MONTANT, MONTANT_REALISE FROM CREANCES_REGIES WHERE VAVUV_ID = :R"),
                               {{QStringLiteral("R"), kRegieFabre}});
    for (; !q->Eof(); q->Next()) d[q->Fields(0).AsString().trimmed()] = {q->Fields(1).AsCurrency(), q->Fields(2).AsCurrency()};
    return d;
}

Currency Total(const Dus& d, Currency Du::*champ) {
    Currency t;
    for (const auto& [n, x] : d) t += x.*champ;
    return t;
}

}  // namespace

RecetteEnNumeraire EncaisserEnNumeraire(TdmMain& dm, const SessionContext& ctx, const vavuv::TVavuv& regie,
                                        vavuv::receipts::TdmRecetteRegisseur& recettes, const vavuv::receipts::CreanceOfferte& creance) {
    RecetteEnNumeraire x;
    vavuv::receipts::TRecette& r = x.recette;
    for (const auto& m : recettes.MoyensActifs())
        if (m.code == QLatin1String("NUM")) {
            r.moyenReglementId = m.id;
            r.vavuvCompteId = m.compte;
        }
    if (r.moyenReglementId <= 0) {
        ADD_FAILURE() << "the cash office collects in cash by no means";
        return x;
    }
    vavuv::receipts::TLigneRecette l;
    l.montant = creance.Reste();
    l.numeroCreance = creance.numero;
    l.natureRecetteId = creance.natureId;
    l.vavuvCompteId = creance.compteId;
    l.code = creance.code;
    l.reference = creance.reference;
    r.tireur = creance.debiteur.left(30);
    r.montant = l.montant;
    std::vector<vavuv::receipts::TLigneRecette> lignes{l};
    x.caisseAvant = vavuv::expenses::TdmSituationCaisse(dm, ctx, regie).GetSoldeCompteCaisse();
    recettes.Enregistrer(r, lignes, {});
    EXPECT_GT(r.numero, 0);
    x.caisseApres = vavuv::expenses::TdmSituationCaisse(dm, ctx, regie).GetSoldeCompteCaisse();
    EXPECT_EQ(x.caisseApres - x.caisseAvant, r.montant) << "the cash account takes the receipt";
    return x;
}

// The accounting officer's workstation sends M. FABRE's cash office the receivables it may collect,
// as the transfer wizard runs it (the establishment and the régisseur it offers, the cash office's
// standard folder, the count, the list printed, the transfer); the set read back by dbfread carries
// each of them at its amount and its realised part, to the cent, and names the authorisation. The
// cash office's workstation receives it from its own standard folder (the same one) and holds the
// same receivables at the same amounts; then it collects what is left of a pupil's fees in cash,
// which moves its cash account and realises the receivable whole. General accounting's rows stay as
// they were: the set is only read from them. The set sent again is refused while that receipt waits
// for its day, and the cash office keeps what it holds.
void LAnnee::CreancesDeLaRegie() {
    namespace cr = ledrin::cash_office;
    Etape e(QStringLiteral("créances de la régie 103"));
    comptables[1]->Activer();
    auto& g = comptables[1]->C();
    const Dus aTransferer = DusComptabiliteGenerale(g);
    ASSERT_TRUE(aTransferer.count(kCreanceEncaissee)) << "the demonstration's pupil receivable is not transferable";
    const auto soldes = Soldes(g);
    const QString dossier = DossierStandardRegie(dossierTransfert.path(), kCollegeRegie, 1, vavuv::receptions::kGenreCreances);

    // ---- the transfer, on general accounting's second workstation ----
    QString zip;
    {
        cr::TdmTransfertCreances transfert(comptables[1]->Dm(), comptables[1]->Context());
        const auto etablissements = transfert.RechercherEtablissements();
        ASSERT_TRUE(std::any_of(etablissements.begin(), etablissements.end(), [](const auto& x) { return x.first == kCollegeRegie; }))
            << "the wizard does not offer the college";
        std::int64_t fabre = 0;
        for (const auto& [id, nom] : transfert.RechercherRegisseurs(kCollegeRegie))
            if (nom == QLatin1String("M. FABRE")) fabre = id;
        ASSERT_GT(fabre, 0) << "the wizard does not offer M. FABRE";
        const int numero = transfert.GetNumeroVavuv(fabre, kCollegeRegie);
        ASSERT_EQ(numero, 1);
        ASSERT_TRUE(transfert.AMemeImplantation(kCollegeRegie, numero)) << "the cash office is not registered once";
        QDir().mkpath(dossier);
        EXPECT_EQ(transfert.CompterCreances(kCollegeRegie, fabre), static_cast<int>(aTransferer.size()));
        // "Imprimer": the list of what goes, its establishment's total the rest to collect.
        Currency reste;
        for (const auto& [n, d] : aTransferer) reste += d.total - d.realise;
        auto liste = transfert.ListeAvantTransfert(kCollegeRegie, fabre, QStringLiteral("M. FABRE"));
        const Impression imprimee = Imprimer(*liste, *liste->render());
        EXPECT_TRUE(imprimee.imprime) << "the list to send was not printed";
        const QString texteListe = imprimee.pages.join(QLatin1Char('\f'));
        // The establishment's total line, its amounts' thousands apart as the print sets them.
        const auto compact = [](QString t) {
            t.removeIf([](QChar ch) { return ch.isSpace(); });
            return t;
        };
        QString totalEtablissement;
        for (const QString& ligne : texteListe.split(QLatin1Char('\n')))
            if (ligne.trimmed().startsWith(QStringLiteral("Total établissement"))) totalEtablissement = compact(ligne);
        EXPECT_TRUE(totalEtablissement.endsWith(compact(MontantToStr(Total(aTransferer, &Du::total))) + compact(MontantToStr(reste))))
            << "the list's establishment total is not the receivables' total and rest " << reste.toString(2).toStdString() << ": "
            << texteListe.toStdString();
        for (const auto& [n, d] : aTransferer) EXPECT_TRUE(texteListe.contains(n)) << "the list leaves out " << n.toStdString();
        e.Ajouter(QStringLiteral("liste avant transfert : reste à réaliser"), reste);
        ASSERT_TRUE(transfert.Transferer(kCollegeRegie, fabre, comptables[1]->Dm().GetRepTransfertTemp(), dossier));
        const QStringList zips = QDir(dossier).entryList({QStringLiteral("*.zip")}, QDir::Files);
        ASSERT_EQ(zips, QStringList{QStringLiteral("CREANCES_0750002B_R1_18.zip")});
        zip = QDir(dossier).filePath(zips.first());
    }
    EXPECT_EQ(DusComptabiliteGenerale(g), aTransferer) << "the transfer changed a receivable";
    EXPECT_EQ(Soldes(g), soldes) << "the transfer wrote an entry";
    Livres(QStringLiteral("créances transférées"));

    // ---- the set, as another dBase reader reads it ----
    const auto jeu = LireJeu(zip);
    for (const auto& [fichier, champs] : DispositionCreances()) {
        const auto f = jeu.find(fichier);
        ASSERT_TRUE(f != jeu.end()) << "the receivables set has no " << fichier.toStdString();
        for (const QString& champ : champs)
            EXPECT_TRUE(f->second.champs.contains(champ)) << fichier.toStdString() << " lays out "
                                                          << champ.section(QLatin1Char(' '), 0, 0).toStdString()
                                                          << " otherwise: " << f->second.champs.join(QStringLiteral(", ")).toStdString();
    }
    const auto& cadate = jeu.at(QStringLiteral("CADATE.DBF")).lignes;
    ASSERT_EQ(cadate.size(), 1);
    const QJsonObject situation = cadate.first().toObject();
    EXPECT_EQ(situation.value(QStringLiteral("ZCAETSN")).toString().trimmed(), kCollegeRegie);
    EXPECT_EQ(situation.value(QStringLiteral("ZCAREGIE")).toString().trimmed(),
              Texte(g, QStringLiteral("SELECT C.NUMERO FROM HABILITATIONS_REGIES H JOIN HABILITATIONS_REGIES_RECETTES R ON "
                                      "R.HABILITATION_VAVUV_ID = H.HABILITATION_VAVUV_ID JOIN COMPTES_CG C ON C.COMPTE_CG_ID = "
                                      "R.COMPTE_HABILITATION_ID WHERE H.ETABLISSEMENT_ID = :E AND H.NUMERO = 1"),
                    {{QStringLiteral("E"), kCollegeRegie}}))
        << "the set names another receipts account than the authorisation's";
    EXPECT_EQ(situation.value(QStringLiteral("ZCADHAB")).toString(), QStringLiteral("2018-01-15"));
    EXPECT_EQ(situation.value(QStringLiteral("ZCADATE")).toString(), kJour.toString(Qt::ISODate));
    Dus lus;
    std::set<QString> codes;
    for (const auto& v : jeu.at(QStringLiteral("FCAREG.DBF")).lignes) {
        const QJsonObject l = v.toObject();
        const QString numero = l.value(QStringLiteral("CANUM")).toString().trimmed();
        EXPECT_EQ(l.value(QStringLiteral("ETSNUM")).toString().trimmed(), kCollegeRegie) << numero.toStdString();
        EXPECT_FALSE(lus.count(numero)) << numero.toStdString() << " sent twice";
        lus[numero] = {MontantLu(l, "CATDEB"), MontantLu(l, "CATCRED")};
        codes.insert(l.value(QStringLiteral("C4CODE")).toString().trimmed());
    }
    EXPECT_EQ(lus, aTransferer) << "the set's receivables are not general accounting's, to the cent";
    // One due line per receivable: its total, and the realised part it is credited with.
    Dus lignes;
    for (const auto& v : jeu.at(QStringLiteral("FLCAREG.DBF")).lignes) {
        const QJsonObject l = v.toObject();
        Du& d = lignes[l.value(QStringLiteral("CANUM")).toString().trimmed()];
        d.total += MontantLu(l, "CADEBIT");
        d.realise += MontantLu(l, "CACREDIT");
    }
    EXPECT_EQ(lignes, aTransferer) << "the set's due lines do not add up to its receivables";
    EXPECT_EQ(codes, std::set<QString>{QStringLiteral("FRSCOL")}) << "the receivables go under the families' fees";
    e.Ajouter(QStringLiteral("jeu ") + QFileInfo(zip).fileName(),
              QString::number(lus.size()) + QStringLiteral(" créances / ") +
                  QString::number(jeu.at(QStringLiteral("FLCAREG.DBF")).lignes.size()) + QStringLiteral(" lignes"));
    e.Ajouter(QStringLiteral("créances transférées : total"), Total(lus, &Du::total));
    e.Ajouter(QStringLiteral("créances transférées : déjà réalisé"), Total(lus, &Du::realise));

    // ---- the reception, on the cash office's workstation ----
    Poste poste(base, vavuv::Program());
    SessionContext ctx = ContexteRegie();
    vavuv::TdmRegies regies(poste.Dm(), ctx);
    vavuv::TVavuv fabre;
    ASSERT_TRUE(regies.Charger(kRegieFabre, fabre));
    ctx.etablissementId = fabre.ETABLISSEMENT_ID;
    // The sides and their accounts, as the program's state reads them when the cash office is chosen.
    const vavuv::TypeHabilitation habilitation = regies.selectTypeHabilVavuv(kRegieFabre);
    ASSERT_TRUE(habilitation.recue) << "the cash office has not received its authorisation";
    fabre.typeHabilitation = habilitation.type;
    fabre.compteRecette = habilitation.compteRecette;
    fabre.compteAvance = habilitation.compteAvance;
    auto& c = poste.C();
    {
        vavuv::receptions::TdmAssistantReceptionCreances reception(poste.Dm(), ctx, fabre, dossierTransfert.path());
        EXPECT_TRUE(vavuv::receptions::TdmAssistantReceptionCreances::RefusOuverture(fabre).isEmpty());
        const QString propose = reception.DossierParDefaut();
        EXPECT_EQ(QDir::cleanPath(propose), QDir::cleanPath(dossier)) << "the two programs do not meet in one folder";
        try {
            reception.ControlerPage0(propose);
        } catch (const EQorError& refus) {
            FAIL() << "the reception refused the set: " << refus.Message().toStdString();
        }
        ASSERT_EQ(reception.Jeu().lignes.size(), jeu.at(QStringLiteral("FLCAREG.DBF")).lignes.size());
        reception.Executer();
        reception.NettoyerTravail();
    }
    const Dus recues = DusRegie(c);
    EXPECT_EQ(recues, aTransferer) << "the cash office holds other receivables than general accounting sent";
    EXPECT_EQ(Texte(c, QStringLiteral("SELECT CONCAT(NB_CREANCES, '/', NB_ECHEANCES) FROM RECEPTIONS_CREANCES_REGIES WHERE VAVUV_ID = :R "
                                      "ORDER BY DATE_RECEPTION DESC, RECEPTION_CREANCE_ID DESC LIMIT 1"),
                    {{QStringLiteral("R"), kRegieFabre}}),
              QString::number(lus.size()) + QLatin1Char('/') + QString::number(jeu.at(QStringLiteral("FLCAREG.DBF")).lignes.size()));
    EXPECT_TRUE(QFileInfo::exists(zip)) << "the reception took the set away";
    e.Ajouter(QStringLiteral("créances reçues par la régie : total / réalisé"),
              Total(recues, &Du::total).toString(2) + QStringLiteral(" / ") + Total(recues, &Du::realise).toString(2));
    Livres(QStringLiteral("créances reçues par la régie"));

    // ---- a pupil's fees collected in cash at the cash office ----
    {
        vavuv::receipts::TdmRecetteRegisseur recettes(poste.Dm(), ctx, fabre);
        const auto offertes = recettes.OuvrirCreances({}, -1, {});
        const auto creance = std::find_if(offertes.begin(), offertes.end(),
                                          [](const vavuv::receipts::CreanceOfferte& o) { return o.numero == kCreanceEncaissee; });
        ASSERT_NE(creance, offertes.end()) << "the receivable received is not offered to the receipt";
        const Du& du = aTransferer.at(kCreanceEncaissee);
        ASSERT_EQ(creance->Reste(), du.total - du.realise) << "the receipt offers another rest than general accounting's";
        const RecetteEnNumeraire x = EncaisserEnNumeraire(poste.Dm(), ctx, fabre, recettes, *creance);
        ASSERT_GT(x.recette.numero, 0);
        EXPECT_EQ(x.recette.montant, du.total - du.realise);
        Dus apres = recues;
        apres[kCreanceEncaissee].realise = du.total;
        EXPECT_EQ(DusRegie(c), apres) << "the receipt realises its receivable whole, and nothing else";
        e.Ajouter(QStringLiteral("recette ") + QString::number(x.recette.numero) + QStringLiteral(" sur ") + kCreanceEncaissee,
                  x.recette.montant);
        e.Ajouter(QStringLiteral("caisse avant / après"), x.caisseAvant.toString(2) + QStringLiteral(" / ") + x.caisseApres.toString(2));
    }
    EXPECT_EQ(DusComptabiliteGenerale(g), aTransferer) << "general accounting learns of the receipt only by the cash office's set";

    // ---- the set sent again while the receipt waits for its day ----
    // Received now, it would put back the rest the receipt has just collected: the cash office
    // refuses it until its day is validated, and keeps the receivables it holds.
    const Dus tenues = DusRegie(c);
    {
        cr::TdmTransfertCreances transfert(comptables[1]->Dm(), comptables[1]->Context());
        std::int64_t regisseur = 0;
        for (const auto& [id, nom] : transfert.RechercherRegisseurs(kCollegeRegie))
            if (nom == QLatin1String("M. FABRE")) regisseur = id;
        ASSERT_TRUE(transfert.Transferer(kCollegeRegie, regisseur, comptables[1]->Dm().GetRepTransfertTemp(), dossier));
        EXPECT_EQ(QDir(dossier).entryList({QStringLiteral("*.zip")}, QDir::Files), QStringList{QFileInfo(zip).fileName()})
            << "the second set does not take the first one's place";
    }
    {
        vavuv::receptions::TdmAssistantReceptionCreances reception(poste.Dm(), ctx, fabre, dossierTransfert.path());
        EXPECT_FALSE(reception.AucuneRecetteEnAttente());
        try {
            reception.ControlerPage0(reception.DossierParDefaut());
            ADD_FAILURE() << "the set was accepted over a receipt waiting for its day";
        } catch (const vavuv::receptions::ERefusReception& refus) {
            EXPECT_TRUE(refus.Message().contains(QStringLiteral("validation de journée"))) << refus.Message().toStdString();
        }
        EXPECT_THROW(reception.Executer(), vavuv::receptions::ERefusReception) << "a refused set was written";
    }
    EXPECT_EQ(DusRegie(c), tenues) << "the refused set changed the cash office's receivables";
    e.Ajouter(QStringLiteral("jeu renvoyé, recette en attente de journée"), QStringLiteral("refusé"));
    e.Ecrire();
    Livres(QStringLiteral("recette de la régie 103"));
    comptables[0]->Activer();
}

}  // namespace qor::road::annee
