// The year: one establishment's financial year through the programs, in the order a school lives it,
// on a fresh year base with two workstations (two connections) per program, then the change of year
// into the next year's base and a first entry there on the balances carried. Each stop drives the
// programs' own data modules; after each, the books check runs on every base the stop touched. At
// the end the closing year's trial balance, as the balance window computes it, equals account by
// account what ledger-cli computes from the year's journal written as a plain ledger file; the
// opening balances of the next base equal the closing balances carried; and every table's rows and
// amounts before and after the change of year go to the log.
//
// The volume: QOR_ANNEE_VOLUME expenses of the year (6 by default; the full year is 200).
#include "road/tests/the_year.h"

namespace qor::road::annee {

int Volume() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("QOR_ANNEE_VOLUME", &ok);
    return ok && n > 0 ? n : 6;
}

// The year's expenses: each one commitment over both lines, liquidated whole on its invoice; the
// amounts differ by a few cents so that a line counted twice or lost shows in every total.
std::vector<Depense> DepensesAnnee(int n) {
    std::vector<Depense> d;
    for (int i = 0; i < n; ++i) {
        Depense x;
        x.numero = QStringLiteral("AN-%1").arg(i + 1);
        x.reference = QStringLiteral("Fournitures %1").arg(i + 1);
        x.fournisseurId = kFournisseur;
        x.facture = QStringLiteral("FA-AN-%1").arg(i + 1);
        x.lignes.push_back({kImputations[0], *Currency::parse(QStringLiteral("%1.%2").arg(1 + i % 7).arg(10 + i % 89))});
        x.lignes.push_back({kImputations[1], *Currency::parse(QStringLiteral("0.%1").arg(11 + i % 88))});
        d.push_back(x);
    }
    return d;
}

Currency TotalDepenses(const std::vector<Depense>& d) {
    Currency t;
    for (const auto& x : d) t += x.Total();
    return t;
}

db::ConnectionParams Sur(const QString& base) {
    auto p = qor::testing::TestDatabase::Instance().AppParams();
    p.database = base;
    return p;
}

std::unique_ptr<db::Connection> Ouvrir(const QString& base) {
    auto c = std::make_unique<db::Connection>();
    c->Open(Sur(base));
    return c;
}

// The next year's base as the installer leaves it: its year waiting for the change, its administrator
// and the national reference rows a year base receives at its initialisation (the closing base's).
QString BaseSuivante(const QString& close) {
    const QString base = qor::testing::TestDatabase::Instance().CreateExtraDatabase(QStringLiteral("annee_suivante"));
    auto n = Ouvrir(base);
    db::Run(*n, QStringLiteral("INSERT INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE, A_BASCULER, EXERCICE) VALUES (1, :A, 'O', 'C')"),
            {{QStringLiteral("A"), kAnneeSuivante}});
    n->Execute(QStringLiteral("INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM, MOT_DE_PASSE) VALUES (0, 'TORVANE', 'suivant')"));
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    for (const char* t : {"ACADEMIES", "REGIONS", "DEPARTEMENTS"})
        admin->Execute(QStringLiteral("INSERT INTO `%1`.%3 SELECT * FROM `%2`.%3").arg(base, close, QString::fromLatin1(t)));
    return base;
}


Inventaire Inventorier(db::Connection& c, const QString& base) {
    Inventaire inv;
    std::map<QString, QString> colonnes;
    {
        auto q = db::OpenStatement(
            c, QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = :B AND "
                              "DATA_TYPE = 'decimal' AND COLUMN_NAME IN ('MONTANT', 'MONTANT_TOTAL', 'DEBIT', 'MONTANT_TTC', "
                              "'CREDIT') ORDER BY TABLE_NAME, FIELD(COLUMN_NAME, 'MONTANT', 'MONTANT_TOTAL', 'MONTANT_TTC', "
                              "'DEBIT', 'CREDIT')"),
            {{QStringLiteral("B"), base}});
        for (; !q->Eof(); q->Next()) {
            const QString t = q->Fields(0).AsString().toUpper();
            if (!colonnes.count(t)) colonnes[t] = q->Fields(1).AsString();
        }
    }
    QStringList tables;
    {
        auto q = db::OpenStatement(c, QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = :B AND "
                                                     "TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME"),
                                   {{QStringLiteral("B"), base}});
        for (; !q->Eof(); q->Next()) tables << q->Fields(0).AsString().toUpper();
    }
    for (const QString& t : tables) {
        Mesure m;
        const auto col = colonnes.find(t);
        if (col == colonnes.end()) {
            m.lignes = db::ScalarInteger(c, QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(t));
        } else {
            auto q = db::OpenStatement(c, QStringLiteral("SELECT COUNT(*), COALESCE(SUM(`%2`), 0) FROM `%1`").arg(t, col->second));
            m.lignes = q->Fields(0).AsInteger();
            m.montant = q->Fields(1).AsCurrency();
        }
        inv[t] = m;
    }
    return inv;
}

// Why a table's figures move between the closing base and the next one.
QString Pourquoi(const QString& table) {
    static const std::map<QString, QString> raisons{
        {QStringLiteral("ECRITURES"), QStringLiteral("seules les entrées au bilan passent")},
        {QStringLiteral("LIGNES_ECRITURES"), QStringLiteral("soldes 185/5 reportés sur 890")},
        {QStringLiteral("COMPTES_CG"), QStringLiteral("plan reconduit")},
        {QStringLiteral("ETABLISSEMENTS"), QStringLiteral("reconduits")},
        {QStringLiteral("FOURNISSEURS"), QStringLiteral("reconduits, sauf ceux des régisseurs")},
        {QStringLiteral("ENGAGEMENTS"), QStringLiteral("restent à l'exercice clos")},
        {QStringLiteral("MANDATS"), QStringLiteral("restent à l'exercice clos")},
        {QStringLiteral("LIGNES_PAIEMENTS"), QStringLiteral("restent à l'exercice clos")},
        {QStringLiteral("CREANCES"), QStringLiteral("seules les non soldées passent")},
        {QStringLiteral("IMPUTATIONS"), QStringLiteral("budget de l'exercice suivant à recevoir")},
        {QStringLiteral("BASCULEMENTS"), QStringLiteral("le changement d'exercice noté")},
    };
    const auto r = raisons.find(table);
    return r == raisons.end() ? QString() : r->second;
}

QString Decrire(const Mesure& m) {
    return QString::number(m.lignes) + (m.montant ? QStringLiteral(" / ") + m.montant->toString(2) : QString());
}

void EcrireInventaires(const Inventaire& avant, const Inventaire& apres, const Inventaire& suivante) {
    std::set<QString> tables;
    for (const auto* inv : {&avant, &apres, &suivante})
        for (const auto& [t, m] : *inv)
            if (m.lignes) tables.insert(t);
    QString t = QStringLiteral("\n+-- tables avant et après le changement d'exercice (lignes / montants)\n");
    t += QStringLiteral("| %1 | %2 | %3 | %4 | %5\n")
             .arg(QStringLiteral("table"), -28)
             .arg(QStringLiteral("clos, avant"), 22)
             .arg(QStringLiteral("clos, après"), 22)
             .arg(QStringLiteral("exercice suivant"), 22)
             .arg(QStringLiteral("pourquoi"));
    const auto lire = [](const Inventaire& inv, const QString& n) {
        const auto i = inv.find(n);
        return i == inv.end() ? QStringLiteral("-") : Decrire(i->second);
    };
    for (const QString& n : tables)
        t += QStringLiteral("| %1 | %2 | %3 | %4 | %5\n")
                 .arg(n, -28)
                 .arg(lire(avant, n), 22)
                 .arg(lire(apres, n), 22)
                 .arg(lire(suivante, n), 22)
                 .arg(Pourquoi(n));
    std::printf("%s", t.toUtf8().constData());
    std::fflush(stdout);
}

Empreintes Empreindre(const QString& base) {
    auto c = Ouvrir(base);
    QStringList tables;
    {
        auto q = db::OpenStatement(*c, QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = :B AND "
                                                      "TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME"),
                                   {{QStringLiteral("B"), base}});
        for (; !q->Eof(); q->Next())
            // The workstations' protocol keeps in its W_ tables the life of each connection (its
            // transactions, their journal, the flags it holds), which moves with every connection
            // opened or ended: of them, only the flags a living workstation holds are the base's state.
            if (!q->Fields(0).AsString().toUpper().startsWith(QStringLiteral("W_")))
                tables << QStringLiteral("`%1`").arg(q->Fields(0).AsString());
    }
    Empreintes e;
    auto q = db::OpenStatement(*c, QStringLiteral("CHECKSUM TABLE ") + tables.join(QStringLiteral(", ")));
    for (; !q->Eof(); q->Next()) e[q->Fields(0).AsString().section(QLatin1Char('.'), 1).toUpper()] = q->Fields(1).AsString();
    q.reset();
    // The server's checksum of a table with a generated column is not steady from one read to the
    // next (the same rows have given two sums): those tables are summed over their stored columns.
    std::map<QString, QStringList> stockees;
    {
        auto g = db::OpenStatement(*c, QStringLiteral("SELECT C.TABLE_NAME, C.COLUMN_NAME FROM information_schema.COLUMNS C WHERE "
                                                      "C.TABLE_SCHEMA = :B AND C.IS_GENERATED = 'NEVER' AND EXISTS (SELECT 1 FROM "
                                                      "information_schema.COLUMNS G WHERE G.TABLE_SCHEMA = C.TABLE_SCHEMA AND "
                                                      "G.TABLE_NAME = C.TABLE_NAME AND G.IS_GENERATED <> 'NEVER') "
                                                      "ORDER BY C.TABLE_NAME, C.ORDINAL_POSITION"),
                                   {{QStringLiteral("B"), base}});
        for (; !g->Eof(); g->Next())
            stockees[g->Fields(0).AsString()] << QStringLiteral("QUOTE(`%1`)").arg(g->Fields(1).AsString());
    }
    for (const auto& [t, colonnes] : stockees)
        e[t.toUpper()] = Texte(*c, QStringLiteral("SELECT CONCAT(COUNT(*), ':', COALESCE(BIT_XOR(CRC32(CONCAT_WS('|', %2))), 0)) FROM `%1`")
                                       .arg(t, colonnes.join(QStringLiteral(", "))));
    e[QStringLiteral("W_FLAGS")] = Texte(*c, QStringLiteral("SELECT COALESCE(GROUP_CONCAT(CONCAT(ETABLISSEMENT_ID, ':', FLAG) ORDER BY 1), '') "
                                                          "FROM W_FLAGS WHERE CONNEXION IS NULL OR "
                                                          "flag_tenu(CONNEXION, JETON)"));
    return e;
}

void ExpecterIntacte(const QString& base, const Empreintes& avant, const QString& quoi, const std::set<QString>& laissees) {
    const Empreintes apres = Empreindre(base);
    EXPECT_EQ(apres.size(), avant.size()) << quoi.toStdString() << ": tables made or dropped";
    for (const auto& [t, somme] : avant) {
        if (laissees.count(t)) continue;
        const auto a = apres.find(t);
        EXPECT_TRUE(a != apres.end() && a->second == somme) << quoi.toStdString() << ": table " << t.toStdString() << " changed";
    }
}

void ExpecterInventairesEgaux(const Inventaire& attendu, const Inventaire& obtenu, const QString& quoi) {
    std::set<QString> tables;
    for (const auto* inv : {&attendu, &obtenu})
        for (const auto& [t, m] : *inv) tables.insert(t);
    const auto lire = [](const Inventaire& inv, const QString& n) {
        const auto i = inv.find(n);
        return i == inv.end() ? QStringLiteral("-") : Decrire(i->second);
    };
    for (const QString& t : tables)
        EXPECT_EQ(lire(obtenu, t), lire(attendu, t)) << quoi.toStdString() << ": table " << t.toStdString() << " (rows / amount)";
}

// The year's journal of the establishments keeping general accounts, as a plain ledger file: one
// transaction per entry, one posting per line on the account's number, debit positive. Written
// whole or not at all.
int EcrireJournalLedger(db::Connection& c, const QString& etablissement, const QString& chemin) {
    QByteArray texte;
    auto q = db::OpenStatement(
        c,
        QStringLiteral("SELECT E.ECRITURE_ID, COALESCE(E.DATE_VALIDATION, E.DATE_SAISIE, '2018-01-01'), E.VALEURS, "
                       "COALESCE(E.NUMERO_ECRITURE, 0), G.NUMERO, COALESCE(L.DEBIT, 0) - COALESCE(L.CREDIT, 0) "
                       "FROM ECRITURES E JOIN LIGNES_ECRITURES L ON L.ECRITURE_ID = E.ECRITURE_ID "
                       "JOIN COMPTES_CG G ON G.COMPTE_CG_ID = L.COMPTE_CG_ID WHERE E.ETABLISSEMENT_ID = :E "
                       "ORDER BY E.ECRITURE_ID, L.NUMERO_LIGNE, L.LIGNE_ECRITURE_ID"),
        {{QStringLiteral("E"), etablissement}});
    std::int64_t courante = -1;
    int ecritures = 0;
    for (; !q->Eof(); q->Next()) {
        if (q->Fields(0).AsInteger() != courante) {
            courante = q->Fields(0).AsInteger();
            ++ecritures;
            texte += QStringLiteral("\n%1 * Ecriture %2 %3 n%4\n")
                         .arg(q->Fields(1).AsDate().toString(QStringLiteral("yyyy/MM/dd")))
                         .arg(courante)
                         .arg(q->Fields(2).AsString())
                         .arg(q->Fields(3).AsInteger())
                         .toUtf8();
        }
        texte += QStringLiteral("    %1    %2\n").arg(q->Fields(4).AsString().trimmed(), q->Fields(5).AsCurrency().toString(4)).toUtf8();
    }
    file::WriteWholeFile(chemin, {texte});
    return ecritures;
}

// The balance of each account as ledger-cli computes it from the file.
std::map<QString, Currency> SoldesLedger(const QString& chemin) {
    QProcess p;
    p.start(QStringLiteral("ledger"), {QStringLiteral("-f"), chemin, QStringLiteral("balance"), QStringLiteral("--flat"),
                                       QStringLiteral("--no-total"), QStringLiteral("--empty"), QStringLiteral("-F"),
                                       QStringLiteral("%(account)\t%(display_total)\n")});
    std::map<QString, Currency> soldes;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "ledger failed: " << p.readAllStandardError().toStdString();
        return soldes;
    }
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList champs = l.split(QLatin1Char('\t'));
        const auto m = champs.size() == 2 ? Currency::parse(champs[1].trimmed()) : std::nullopt;
        if (!m) {
            ADD_FAILURE() << "ledger's line not understood: " << l.toStdString();
            continue;
        }
        soldes[champs[0].trimmed()] = *m;
    }
    return soldes;
}

// A transfer set's dBase files as Debian's dbfread (/usr/bin/python3), a reader other than ours, reads
// them from the zip the set travels in: per file, its fields as "name type length.decimals" and its
// records, names in upper case (a dBase name is the same in either case).

// The fields general accounting's reception reads in the entries set, as "name type length.decimals"
// (the layout the budget program writes): the set is of no use to its receiver if one is missing or
// laid out otherwise.
const std::map<QString, QStringList>& DispositionEcritures() {
    static const std::map<QString, QStringList> d{
        {QStringLiteral("NUMERO.DBF"), {QStringLiteral("ETSNUM C 8.0"), QStringLiteral("ZETSTRANS N 4.0"), QStringLiteral("ZDATE D 8.0")}},
        {QStringLiteral("EXERCICE.DBF"), {QStringLiteral("ZEXERCICE N 4.0")}},
        {QStringLiteral("TRECRI.DBF"),
         {QStringLiteral("ETSNUM C 8.0"), QStringLiteral("SERVCODE C 6.0"), QStringLiteral("NCMPTE C 10.0"),
          QStringLiteral("MONTANT N 20.4"), QStringLiteral("REFECRIT C 30.0"), QStringLiteral("FGNUM C 6.0"),
          QStringLiteral("ECRCOD C 2.0"), QStringLiteral("BORD C 4.0"), QStringLiteral("NORD C 5.0"),
          QStringLiteral("FANUM N 11.0"), QStringLiteral("FGIBAN C 34.0"), QStringLiteral("DEJA L 1.0")}},
        {QStringLiteral("TRLECRI.DBF"),
         {QStringLiteral("ETSNUM C 8.0"), QStringLiteral("MONTANT N 20.4"), QStringLiteral("REFECRIT C 30.0"),
          QStringLiteral("ECRCOD C 2.0"), QStringLiteral("FANUM N 11.0"), QStringLiteral("NORD C 5.0")}},
        {QStringLiteral("TRGEFO.DBF"), {QStringLiteral("ETSNUM C 8.0"), QStringLiteral("FGNUM C 6.0"), QStringLiteral("FGRSOC C 30.0")}},
    };
    return d;
}

void LAnnee::EngagementsEtLiquidations() {
    // The first workstation commits, the second liquidates: each on its own connection.
    engagements = road::Engager(*ordonnateurs[0], depenses);
    ASSERT_EQ(engagements.size(), depenses.size());
    liquidations = road::Liquider(*ordonnateurs[1], depenses, engagements);
    ASSERT_EQ(liquidations.size(), depenses.size());
    auto& p = ordonnateurs[0]->C();
    Etape e(QStringLiteral("engagements et liquidations"));
    const Currency liquide = Montant(p, QStringLiteral("SELECT COALESCE(SUM(LI.MONTANT), 0) FROM LIQUIDATIONS_IMPUTATIONS LI "
                                                       "JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID "
                                                       "WHERE L.ENGAGEMENT_ID IN (SELECT ENGAGEMENT_ID FROM ENGAGEMENTS "
                                                       "WHERE NUMERO LIKE 'AN-%')"));
    EXPECT_EQ(liquide, TotalDepenses(depenses));
    EXPECT_EQ(Entier(p, QStringLiteral("SELECT COUNT(*) FROM ENGAGEMENTS WHERE NUMERO LIKE 'AN-%' AND LIQUIDATION_TOTALE = 'O'")),
              static_cast<long long>(depenses.size()));
    e.Ajouter(QStringLiteral("engagements"), QString::number(engagements.size()));
    e.Ajouter(QStringLiteral("liquidé"), liquide);
    e.Ecrire();
    Livres(QStringLiteral("engagements et liquidations"));
}

void LAnnee::Mandatement() {
    bordereau = road::Mandater(*ordonnateurs[1]);
    EXPECT_EQ(bordereau.nbMandats, 2) << "one mandate per service and account";
    const QStringList pages = PagesPdf(road::ImprimerBordereau(*ordonnateurs[1], bordereau.bordereauId, impressions.path()));
    ASSERT_FALSE(pages.isEmpty());
    auto& p = ordonnateurs[0]->C();
    const Currency total = Montant(p, QStringLiteral("SELECT SUM(MONTANT) FROM MANDATS WHERE BORDEREAU_ID = :B"),
                                   {{QStringLiteral("B"), bordereau.bordereauId}});
    EXPECT_EQ(total, TotalDepenses(depenses));
    EXPECT_TRUE(pages.back().contains(total.toString(2))) << "the slip's journal prints its total";
    Etape e(QStringLiteral("mandatement, bordereau ") + QString::number(bordereau.numeroBordereau));
    e.Ajouter(QStringLiteral("mandats"), QString::number(bordereau.nbMandats));
    e.Ajouter(QStringLiteral("total du bordereau"), total);
    e.Ajouter(QStringLiteral("pages imprimées"), QString::number(pages.size()));
    e.Ecrire();
    Livres(QStringLiteral("mandatement"));
}

// A revenue of the year entered on the agency's revenue budget line (service 5, account 7411) and
// issued on a revenue slip printed from its preview, which orders every revenue waiting (the
// demonstration's too). The entries set of the next stop carries the slip's orders with the mandates.
void LAnnee::RecettesEmises() {
    ordonnateurs[0]->Activer();
    auto& p = ordonnateurs[0]->C();
    const int imputation = 4209;
    const Currency montant = Euros("1275.40");
    pilvo::revenues::TdmRecettes recettes(ordonnateurs[0]->Dm(), ordonnateurs[0]->Context(),
                                          pilvo::revenues::TRestrictionsUtilisateur{});
    {
        pilvo::budget::TImputationList lignes(p);
        auto q = db::OpenStatement(p,
                                   QStringLiteral("SELECT I.SERVICE_ID, I.DOMAINE_ID, I.ACTIVITE_ID, C.COMPTE_REFERENCE_ID, "
                                                  "R.NUMERO FROM IMPUTATIONS I JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                                                  "JOIN COMPTES_REFERENCES R ON R.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                                                  "WHERE I.IMPUTATION_ID = :I"),
                                   {{QStringLiteral("I"), imputation}});
        ASSERT_FALSE(q->Eof());
        auto& l = lignes.AddLigne();
        l.SetImputationId(imputation);
        l.SetServiceId(static_cast<int>(q->Fields(0).AsInteger()));
        l.SetDomaineId(static_cast<int>(q->Fields(1).AsInteger()));
        l.SetActiviteId(static_cast<int>(q->Fields(2).AsInteger()));
        l.compteId = static_cast<int>(q->Fields(3).AsInteger());
        l.codeCompte = q->Fields(4).AsString();
        l.SetMontant(montant);
        pilvo::revenues::TSaisieRecette saisie;
        saisie.debiteur = QStringLiteral("THEATRE DE L'ANNEE");
        saisie.reference = QStringLiteral("Location de l'auditorium");
        saisie.montant = montant;
        saisie.nbPieces = 1;
        ASSERT_EQ(pilvo::revenues::TdmRecettes::ControlerSaisie(saisie, lignes), QString());
        const auto r = recettes.Enregistrer(0, -1, saisie, lignes);
        ASSERT_EQ(r.issue, pilvo::revenues::IssueEnregistrement::Sauvee) << r.message.toStdString();
    }
    const Currency enAttente = Montant(p, QStringLiteral("SELECT COALESCE(SUM(MONTANT), 0) FROM RECETTES_SAISIES WHERE "
                                                         "ORDRE_RECETTES_ID IS NULL AND ETABLISSEMENT_ID = :E"),
                                       {{QStringLiteral("E"), kEtablissement}});
    pilvo::orders::TdmBordereauxRecette bordereaux(ordonnateurs[0]->Dm(), ordonnateurs[0]->Context());
    bordereaux.ConstruireArbreBordereaux();
    const auto param = pilvo::orders::TParametresMandatement::De(p, ordonnateurs[0]->Context(), QStringLiteral("0,.00"),
                                                                QStringLiteral("dd/mm/yyyy"));
    QStringList pages;
    const auto r = bordereaux.EditionBordereau([&](std::int64_t id) {
        auto doc = pilvo::orders::MettreEnPageBordereauRecettes(bordereaux, id, param, false);
        bool imprime = false;
        QObject::connect(&doc.Principal(), &report::Report::printingCompleted, [&imprime] { imprime = true; });
        const QString pdf = report::runHeadless(doc.Principal(), *doc.document, *report::headless());
        if (!pdf.isEmpty()) pages = PagesPdf(pdf);
        return imprime;
    });
    ASSERT_EQ(r.issue, pilvo::orders::TIssueGeneration::Cree) << r.message.toStdString();
    bordereauRecettesId = r.bordereauId;
    bordereauRecettes = static_cast<int>(Entier(p, QStringLiteral("SELECT NUMERO FROM BORDEREAUX WHERE BORDEREAU_ID = :B"),
                                                {{QStringLiteral("B"), r.bordereauId}}));
    const Currency total = Montant(p, QStringLiteral("SELECT SUM(MONTANT) FROM ORDRES_RECETTES WHERE BORDEREAU_ID = :B"),
                                   {{QStringLiteral("B"), r.bordereauId}});
    EXPECT_GE(total, montant);
    EXPECT_FALSE(pages.isEmpty()) << "the revenue slip was not printed";
    Etape e(QStringLiteral("recettes émises, bordereau ") + QString::number(bordereauRecettes));
    e.Ajouter(QStringLiteral("recettes en attente d'ordre"), enAttente);
    e.Ajouter(QStringLiteral("ordres du bordereau"), total);
    e.Ajouter(QStringLiteral("pages imprimées"), QString::number(pages.size()));
    e.Ecrire();
    Livres(QStringLiteral("recettes émises"));
}

void LAnnee::EcrituresEnvoyeesEtValidees() {
    const QString zip = road::Envoyer(*ordonnateurs[0], envoi.path(), dossierTransfert.path()).zip;
    ASSERT_TRUE(QFileInfo::exists(zip));
    {
        // The set as another dBase reader reads it from its zip: the layout's fields, and the year's
        // mandates and the revenue slip's orders (every revenue code) at their amounts, to the cent.
        const auto jeu = LireJeu(zip);
        for (const auto& [fichier, champs] : DispositionEcritures()) {
            const auto f = jeu.find(fichier);
            ASSERT_TRUE(f != jeu.end()) << "the entries set has no " << fichier.toStdString();
            for (const QString& champ : champs)
                EXPECT_TRUE(f->second.champs.contains(champ))
                    << fichier.toStdString() << " lays out " << champ.section(QLatin1Char(' '), 0, 0).toStdString()
                    << " otherwise: " << f->second.champs.join(QStringLiteral(", ")).toStdString();
        }
        Currency mandats, ordres;
        long long lignesMandats = 0;
        const QString duBordereau = QStringLiteral("BORDEREAU %1 ORDRE").arg(bordereauRecettes, 3);
        if (jeu.count(QStringLiteral("TRECRI.DBF")))
            for (const auto& v : jeu.at(QStringLiteral("TRECRI.DBF")).lignes) {
                const QJsonObject l = v.toObject();
                const QString bord = l.value(QStringLiteral("BORD")).toString().trimmed();
                const auto montant = Currency::parse(l.value(QStringLiteral("MONTANT")).toVariant().toString());
                ASSERT_TRUE(montant.has_value()) << "an amount dbfread does not read as one";
                const QString code = l.value(QStringLiteral("ECRCOD")).toString();
                if (code == QLatin1String("MD") && bord == QString::number(bordereau.numeroBordereau)) {
                    mandats += *montant;
                    ++lignesMandats;
                }
                // An order row names its own slip in its reference; its BORD is the slip of the
                // document it changes (a mémoire's rectification carries the mémoire's own order).
                if (code.startsWith(QLatin1Char('R')) && l.value(QStringLiteral("REFECRIT")).toString().startsWith(duBordereau))
                    ordres += *montant;
            }
        EXPECT_EQ(mandats, TotalDepenses(depenses)) << "the set's mandates are the slip's";
        EXPECT_EQ(lignesMandats, 2 * static_cast<long long>(depenses.size())) << "one row per line of the slip's mandates";
        // A mémoire's rectification ordered on the slip is an order row of the slip (under the
        // corrected mémoire's BORD and NORD) and a row of RCMEMO (nature "R", its own amount).
        const db::NamedValues slip{{QStringLiteral("B"), bordereauRecettesId}};
        const Currency rectifications =
            Montant(ordonnateurs[0]->C(), QStringLiteral("SELECT COALESCE(SUM(O.MONTANT), 0) FROM ORDRES_RECETTES O WHERE O.BORDEREAU_ID = :B "
                                                         "AND O.ORDRE_RECETTES_ID IN (SELECT ORDRE_RECETTES_ID FROM RECTIFS_MEMOIRE)"),
                    slip);
        EXPECT_EQ(ordres,
                  Montant(ordonnateurs[0]->C(), QStringLiteral("SELECT SUM(MONTANT) FROM ORDRES_RECETTES WHERE BORDEREAU_ID = :B"), slip))
            << "the set's revenue orders are the revenue slip's";
        Currency rectifiees;
        if (jeu.count(QStringLiteral("RCMEMO.DBF")))
            for (const auto& v : jeu.at(QStringLiteral("RCMEMO.DBF")).lignes) {
                const QJsonObject l = v.toObject();
                const auto montant = Currency::parse(l.value(QStringLiteral("FMMONT")).toVariant().toString());
                ASSERT_TRUE(montant.has_value()) << "a mémoire's amount dbfread does not read as one";
                if (l.value(QStringLiteral("FMNAT")).toString() == QLatin1String("R") &&
                    l.value(QStringLiteral("FMDATE")).toString() ==
                        Texte(ordonnateurs[0]->C(), QStringLiteral("SELECT COALESCE(MAX(DATE(DATE_SAISIE)), '') FROM RECTIFS_MEMOIRE R JOIN "
                                                                   "ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = R.ORDRE_RECETTES_ID "
                                                                   "WHERE O.BORDEREAU_ID = :B AND R.MONTANT = :M"),
                              {{QStringLiteral("B"), bordereauRecettesId}, {QStringLiteral("M"), *montant}}))
                    rectifiees += *montant;
            }
        EXPECT_EQ(rectifiees, rectifications) << "each rectification the slip orders travels in RCMEMO at its amount";
        Etape lu(QStringLiteral("jeu ") + QFileInfo(zip).fileName() + QStringLiteral(" relu par dbfread"));
        for (const auto& [fichier, f] : jeu) lu.Ajouter(fichier, QString::number(f.lignes.size()) + QStringLiteral(" lignes"));
        lu.Ajouter(QStringLiteral("mandats du bordereau"), mandats);
        lu.Ajouter(QStringLiteral("ordres de recettes du bordereau"), ordres);
        lu.Ajouter(QStringLiteral("rectificatifs de mémoire (RCMEMO)"), rectifiees);
        lu.Ecrire();
    }
    // One accountant's workstation receives and confirms, the other validates.
    const auto recevoir = [&] { return road::Recevoir(*comptables[0], dossierTransfert.path(), travail.path()); };
    if (panne == QLatin1String(kPanneReception)) {
        // The receiving workstation killed while the reception waits at the entries, in the middle of
        // its transaction (the suppliers already stored): not a row of the base moves, and the set
        // stays in the transfer folder as it came.
        const Empreintes avant = Empreindre(base);
        QFile f(zip);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray zipAvant = f.readAll();
        f.close();
        const Interruption i = Interrompre(base, QStringLiteral("OPERATIONS_BUDGETAIRES"), QStringLiteral("OPERATION_BUDGETAIRE_ID"),
                                           *comptables[0], [&] { recevoir(); });
        ASSERT_TRUE(i.attendu) << "the reception never reached the entries: " << i.raison.toStdString();
        EXPECT_TRUE(i.echec) << "a reception whose connection was killed must fail";
        comptables[0]->Reconnecter();
        ExpecterIntacte(base, avant, QStringLiteral("réception interrompue"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the set left the transfer folder";
        EXPECT_EQ(f.readAll(), zipAvant) << "the set must stay as it came";
        f.close();
        Livres(QStringLiteral("réception interrompue"));
    }
    EXPECT_TRUE(recevoir().zipMarque);
    // Every line of the slip's mandates is received as its own operation, and each one confirmed.
    const long long recues = Entier(comptables[0]->C(), QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE "
                                                                      "ECRCOD = 'MD' AND BORD = :B"),
                                    {{QStringLiteral("B"), QString::number(bordereau.numeroBordereau)}});
    EXPECT_EQ(recues, 2 * static_cast<long long>(depenses.size()));
    EXPECT_EQ(road::Confirmer(*comptables[0], bordereau.numeroBordereau), recues);
    {
        // The revenue slip's orders and mémoires, confirmed in their detail window: the accounts the reception
        // left empty chosen as its combos propose.
        ledrin::budget_exchange::TdmVisuEcritureAttente attente(comptables[0]->Dm(), comptables[0]->Context());
        std::vector<std::int64_t> ordres;
        auto q = db::OpenStatement(comptables[0]->C(),
                                   QStringLiteral("SELECT OPERATION_BUDGETAIRE_ID FROM OPERATIONS_BUDGETAIRES WHERE ECRCOD IN ('RC', 'RM') "
                                                  "AND BORD = :B ORDER BY NORD"),
                                   {{QStringLiteral("B"), QString::number(bordereauRecettes)}});
        for (; !q->Eof(); q->Next()) ordres.push_back(q->Fields(0).AsInteger());
        q.reset();
        EXPECT_FALSE(ordres.empty()) << "the revenue slip's orders were not received";
        const auto choisir = [](const ledrin::budget_exchange::TdmVisuEcritureAttente::ListeComptes& l) -> std::int64_t {
            if (l.comptes.empty()) return -1;
            return l.comptes[static_cast<std::size_t>(l.selection >= 0 ? l.selection : 0)].id;
        };
        for (const std::int64_t id : ordres) {
            ASSERT_TRUE(attente.ChargerOperation(id));
            const auto o = attente.Courante();
            const std::int64_t nature = o.nature ? *o.nature : choisir(attente.ComptesNature(o.ncmpte, QString()));
            const std::int64_t liaison =
                o.liaison ? *o.liaison : choisir(attente.ComptesLiaison(o.ecrcod, attente.CompteLiaisonPropose(o.ncmpte), QString()));
            ASSERT_GT(nature, 0);
            ASSERT_GT(liaison, 0);
            ASSERT_TRUE(attente.modifEcritureAuto(nature, liaison, QString(), QStringLiteral("OK"), QString()));
        }
    }
    if (panne == QLatin1String(kPanneValidation)) {
        // The validating workstation killed while it waits at the entry lines, its first entries
        // written: no entry, no line, no operation marked validated stays.
        const Empreintes avant = Empreindre(base);
        QString issue;
        const Interruption i = Interrompre(base, QStringLiteral("LIGNES_ECRITURES"), QStringLiteral("LIGNE_ECRITURE_ID"),
                                           *comptables[1], [&] { issue = road::ValiderEcritures(*comptables[1]); });
        ASSERT_TRUE(i.attendu) << "the validation never reached the entry lines: " << i.raison.toStdString();
        EXPECT_TRUE(i.echec || !issue.isEmpty()) << "a validation whose connection was killed must not report success";
        comptables[1]->Reconnecter();
        ExpecterIntacte(base, avant, QStringLiteral("validation interrompue"));
        EXPECT_EQ(Entier(comptables[1]->C(), QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE ((ECRCOD = 'MD' AND "
                                                            "BORD = :M) OR (ECRCOD IN ('RC', 'RM') AND BORD = :R)) AND "
                                                            "DATE_VALIDATION IS NOT NULL"),
                         {{QStringLiteral("M"), QString::number(bordereau.numeroBordereau)},
                          {QStringLiteral("R"), QString::number(bordereauRecettes)}}),
                  0)
            << "an operation of the set is marked validated";
        Livres(QStringLiteral("validation interrompue"));
    }
    auto& g = comptables[1]->C();
    const auto avant = Soldes(g);
    ASSERT_EQ(road::ValiderEcritures(*comptables[1]), QString());
    const auto mouvements = Mouvements(avant, Soldes(g));
    Currency charges, somme;
    for (const auto& [n, d] : mouvements) {
        somme += d;
        if (n.startsWith(QLatin1Char('6'))) charges += d;
    }
    EXPECT_EQ(charges, TotalDepenses(depenses)) << "the expense accounts take the year's mandates";
    ASSERT_TRUE(mouvements.count(QStringLiteral("7411"))) << "the revenue account takes the year's orders";
    EXPECT_LT(mouvements.at(QStringLiteral("7411")), Currency());
    EXPECT_EQ(somme, Currency());
    Etape e(QStringLiteral("écritures reçues et validées ") + QFileInfo(zip).fileName());
    for (const auto& [n, d] : mouvements) e.Ajouter(QStringLiteral("mouvement du compte ") + n, d);
    e.Ecrire();
    Livres(QStringLiteral("écritures validées"));
}

void LAnnee::PaiementsRegles() {
    road::RecevoirPaiements(*comptables[0]);
    road::CompleterIbanBeneficiaires(*comptables[0], bordereau.numeroBordereau);
    ASSERT_TRUE(road::ValiderPaiements(*comptables[1]).isValid());
    road::ParametrerReglementSepa(*comptables[1]);
    if (panne == QLatin1String(kPanneReglement)) {
        // The settlement's workstation killed while the settlement waits at the payment lines, in the
        // middle of its transaction: no settlement, no line settled, no file, no entry stays.
        const Empreintes avant = Empreindre(base);
        auto& g1 = comptables[0]->C();
        const QString reglementsAvant = Texte(g1, QStringLiteral("SELECT COUNT(*) FROM REGLEMENTS"));
        const auto soldesAvant = Soldes(g1);
        const Interruption i = Interrompre(base, QStringLiteral("LIGNES_PAIEMENTS"), QStringLiteral("LIGNE_PAIEMENT_ID"),
                                           *comptables[1], [&] { road::Regler(*comptables[1], fichiers.path()); });
        ASSERT_TRUE(i.attendu) << "the settlement never reached the payment lines: " << i.raison.toStdString();
        EXPECT_TRUE(i.echec) << "a settlement whose connection was killed must not report success";
        comptables[1]->Reconnecter();
        EXPECT_EQ(Texte(g1, QStringLiteral("SELECT COUNT(*) FROM REGLEMENTS")), reglementsAvant);
        EXPECT_EQ(Entier(g1, QStringLiteral("SELECT COUNT(*) FROM LIGNES_PAIEMENTS WHERE REGLEMENT_ID IS NOT NULL AND PAIEMENT_ID IN "
                                            "(SELECT PAIEMENT_ID FROM OPERATIONS_BUDGETAIRES WHERE ECRCOD = 'MD' AND BORD = :B)"),
                         {{QStringLiteral("B"), QString::number(bordereau.numeroBordereau)}}),
                  0);
        EXPECT_TRUE(QDir(fichiers.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
            << "a settlement that failed leaves no file";
        EXPECT_EQ(Soldes(g1), soldesAvant);
        ExpecterIntacte(base, avant, QStringLiteral("règlement interrompu"));
        Livres(QStringLiteral("règlement interrompu"));
    }
    const auto issue = road::Regler(*comptables[1], fichiers.path());
    ASSERT_FALSE(issue.fichier.isEmpty()) << "no transfer file";
    auto& g = comptables[0]->C();
    const Currency regle = Montant(g, QStringLiteral("SELECT COALESCE(SUM(MONTANT), 0) FROM LIGNES_PAIEMENTS WHERE REGLEMENT_ID = :R"),
                                   {{QStringLiteral("R"), issue.reglement.id}});
    EXPECT_EQ(regle, TotalDepenses(depenses));
    // The bank's file: its published schema, its control sum the settlement's.
    const QString xsd =
        QStringLiteral("/usr/lib/python3/dist-packages/trytond/modules/account_payment_sepa/tests/pain.001.001.03.xsd");
    QString schema = QStringLiteral("(schéma absent)");
    if (QFile::exists(xsd)) {
        QProcess xmllint;
        xmllint.setProcessChannelMode(QProcess::MergedChannels);
        xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), xsd, issue.fichier});
        ASSERT_TRUE(xmllint.waitForFinished(60000));
        EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAll().toStdString();
        schema = xmllint.exitCode() == 0 ? QStringLiteral("valide") : QStringLiteral("invalide");
    } else {
        ADD_FAILURE() << "the pain.001.001.03 schema is not installed: the schema check did not run";
    }
    QFile f(issue.fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    std::optional<Currency> ctrlSum;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("CtrlSum") && !ctrlSum)
            ctrlSum = Currency::parse(xml.readElementText());
    ASSERT_TRUE(ctrlSum.has_value());
    EXPECT_EQ(*ctrlSum, regle);
    Etape e(QStringLiteral("paiements réglés, règlement ") + QString::number(issue.reglement.numero));
    e.Ajouter(QStringLiteral("lignes réglées"), regle);
    e.Ajouter(QStringLiteral("CtrlSum de ") + QFileInfo(issue.fichier).fileName(), *ctrlSum);
    e.Ajouter(QStringLiteral("pain.001.001.03"), schema);

    // The same settlement redone for a bank outside SEPA: the 240-character file of its lines, beside
    // the SEPA one, under the same number; a redo settles nothing more and writes no entry.
    QTemporaryDir dossierBdf;
    ASSERT_TRUE(dossierBdf.isValid());
    const auto soldesRegles = Soldes(g);
    comptables[1]->Activer();
    ledrin::settlement::TdmReglement refaire(comptables[1]->Dm(), comptables[1]->Context());
    ledrin::settlement::TDemandeReglement d;
    d.compteDepot = 1;
    d.reglement = issue.reglement.id;
    d.numero = issue.reglement.numero;
    d.mode = ledrin::settlement::TModeReglement::Bdf;
    d.presentation = kJour.addDays(1);
    d.dossier = dossierBdf.path();
    const auto bdf = refaire.ExecuterReglement(d);
    ASSERT_FALSE(bdf.fichier.isEmpty()) << "no 240-character file";
    EXPECT_EQ(bdf.reglement.numero, issue.reglement.numero);
    QFile fb(bdf.fichier);
    ASSERT_TRUE(fb.open(QIODevice::ReadOnly));
    const QByteArray octets = fb.readAll();
    ASSERT_EQ(octets.size() % 240, 0) << "a record is not 240 bytes";
    const int enregistrements = static_cast<int>(octets.size() / 240);
    ASSERT_GE(enregistrements, 3);
    Currency details;
    int lignes04 = 0;
    std::optional<Currency> total09;
    for (int i = 0; i < enregistrements; ++i) {
        const QByteArray r = octets.mid(i * 240, 240);
        const QByteArray code = r.left(2);
        EXPECT_EQ(code, i == 0 ? QByteArray("01") : i == enregistrements - 1 ? QByteArray("09") : QByteArray("04"))
            << "record " << i + 1;
        // The amount: the record's last twelve digits, in cents.
        bool chiffres = false;
        const long long centimes = QString::fromLatin1(r.right(12)).toLongLong(&chiffres);
        const auto montant = chiffres ? Currency::parse(QStringLiteral("%1.%2").arg(centimes / 100).arg(centimes % 100, 2, 10, QLatin1Char('0')))
                                      : std::nullopt;
        if (code == "04" && montant) {
            details += *montant;
            ++lignes04;
        }
        if (code == "09" && montant) total09 = *montant;
    }
    EXPECT_EQ(lignes04, enregistrements - 2);
    ASSERT_TRUE(total09.has_value()) << "the total record's amount does not read";
    EXPECT_EQ(*total09, details) << "the total record is the sum of the transfers";
    EXPECT_EQ(details, regle) << "the file pays the settlement's lines";
    EXPECT_EQ(Montant(g, QStringLiteral("SELECT COALESCE(SUM(MONTANT), 0) FROM LIGNES_PAIEMENTS WHERE REGLEMENT_ID = :R"),
                      {{QStringLiteral("R"), issue.reglement.id}}),
              regle)
        << "a redo settles nothing more";
    EXPECT_EQ(Soldes(g), soldesRegles) << "a redo writes no entry";
    e.Ajouter(QStringLiteral("fichier ") + QFileInfo(bdf.fichier).fileName() + QStringLiteral(" : virements"), QString::number(lignes04));
    e.Ajouter(QStringLiteral("fichier ") + QFileInfo(bdf.fichier).fileName() + QStringLiteral(" : total"), *total09);
    e.Ecrire();
    Livres(QStringLiteral("règlement"));
}

// The revenue orders the budget program issued and general accounting validated during the year
// (the demonstration's) received as receivables by the first workstation, as the reception wizard
// records them for the kind "Recettes"; the second collects the first of them whole by a cash
// receipt; the daily sheet posts the receipt, printed from its preview. The mémoires the entries set
// carried are received as receivables too.
void LAnnee::RecettesEncaissees() {
    namespace rr = ledrin::receivables_reception;
    comptables[0]->Activer();
    auto& g = comptables[0]->C();
    const QStringList etablissements{kEtablissement};
    const QString lettre = Texte(g, QStringLiteral("SELECT LETTRE_ENCAISSEMENTS FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E"),
                                 {{QStringLiteral("E"), kEtablissement}});
    const QString ouvertes = QStringLiteral("SELECT CONCAT(COUNT(*), '/', CAST(COALESCE(SUM(V.MONTANT_TOTAL), 0) AS DECIMAL(15,2))) "
                                            "FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND "
                                            "V.ARCHIVE = 'N' WHERE C.ETABLISSEMENT_ID = :E");
    const db::NamedValues agence{{QStringLiteral("E"), kEtablissement}};
    const QString avant = Texte(g, ouvertes, agence);
    const auto soldesAvant = Soldes(g);
    std::vector<std::int64_t> operations;
    Currency recu;
    {
        rr::TdmAssistRecepCreance r(comptables[0]->Dm(), comptables[0]->Context());
        r.SetEtablissementsUtilisateur({{kEtablissement, lettre}});
        ASSERT_TRUE(r.lectureCreancesRecRev(QStringLiteral("RC"), etablissements)) << "no revenue order to receive";
        for (auto& x : r.Liste()) {
            x.AReceptionner = true;
            operations.push_back(x.Creance.OperationBudgetaireID);
            recu += x.Version.MONTANT_TOTAL();
        }
        r.VerifierCreancesExistantes(rr::Recettes);
        r.ExisteAutresElementsFinanciers(rr::Recettes);
        r.CalculerTropPercus(rr::Recettes);
        r.Enregistrer(rr::Recettes, QString());
    }
    ASSERT_FALSE(operations.empty());
    const QString apres = Texte(g, ouvertes, agence);
    EXPECT_EQ(apres.section(QLatin1Char('/'), 0, 0).toLongLong() - avant.section(QLatin1Char('/'), 0, 0).toLongLong(),
              static_cast<long long>(operations.size()));
    EXPECT_EQ(*Currency::parse(apres.section(QLatin1Char('/'), 1)) - *Currency::parse(avant.section(QLatin1Char('/'), 1)), recu);
    EXPECT_EQ(Soldes(g), soldesAvant) << "a receivable writes no entry";
    Livres(QStringLiteral("créances reçues"));

    // The mémoires the entries set carried, received as receivables: one per mémoire, its
    // rectifications changing it in the same reception.
    std::map<QString, Currency> memoires;  // each receivable's amount after the reception's last row
    {
        rr::TdmAssistRecepCreance r(comptables[0]->Dm(), comptables[0]->Context());
        r.SetEtablissementsUtilisateur({{kEtablissement, lettre}});
        ASSERT_TRUE(r.lectureCreancesMemoiresLEDRIN(kEtablissement, lettre)) << "no mémoire to receive";
        for (auto& x : r.Liste()) {
            x.AReceptionner = true;
            memoires[x.Creance.Numero] = x.Version.MONTANT_TOTAL();
        }
        r.VerifierCreancesExistantes(rr::Memoires);
        r.CalculerTropPercus(rr::Memoires);
        r.Enregistrer(rr::Memoires, QString());
    }
    const QString apresMemoires = Texte(g, ouvertes, agence);
    Currency memoiresRecus;
    for (const auto& [numero, montant] : memoires) memoiresRecus += montant;
    EXPECT_EQ(apresMemoires.section(QLatin1Char('/'), 0, 0).toLongLong() - apres.section(QLatin1Char('/'), 0, 0).toLongLong(),
              static_cast<long long>(memoires.size()))
        << "one receivable per mémoire";
    EXPECT_EQ(*Currency::parse(apresMemoires.section(QLatin1Char('/'), 1)) - *Currency::parse(apres.section(QLatin1Char('/'), 1)),
              memoiresRecus);
    EXPECT_EQ(Soldes(g), soldesAvant) << "a receivable writes no entry";
    Livres(QStringLiteral("mémoires reçus"));

    // The receipt, on the other workstation: the agency's cash account, the first receivable offered.
    comptables[1]->Activer();
    ledrin::receipts::TdmEncaissements encaissements(comptables[1]->Dm(), comptables[1]->Context());
    ledrin::receipts::TdmLignesEncaissement lignes(comptables[1]->Dm(), comptables[1]->Context());
    std::int64_t caisse = 0;
    for (const auto& c : encaissements.RechercherComptesDetail(kEtablissement))
        if (c.numero.startsWith(QStringLiteral("5311"))) caisse = c.id;
    ASSERT_GT(caisse, 0);
    const auto offertes = lignes.RechercherDonneesDetailCreances(false, caisse, {}, {}, nullptr, kEtablissement);
    const ledrin::receipts::CreanceOfferte* offerte = nullptr;
    for (const auto& o : offertes) {
        const long long op = Entier(comptables[1]->C(), QStringLiteral("SELECT COALESCE(OPERATION_BUDGETAIRE_ID, 0) FROM CREANCES "
                                                                     "WHERE CREANCE_ID = :C"),
                                    {{QStringLiteral("C"), o.creanceId}});
        if (std::find(operations.begin(), operations.end(), op) != operations.end() && o.ResteARealiser() > Currency()) {
            offerte = &o;
            break;
        }
    }
    ASSERT_NE(offerte, nullptr) << "the line window offers none of the receivables received";
    ledrin::receipts::LigneEncaissement l;
    l.SetCreanceID(offerte->creanceId);
    l.SetNumeroCreance(offerte->numero);
    l.SetCompteCGID(offerte->compteId);
    l.SetReference(offerte->reference);
    l.SetMontant(offerte->ResteARealiser());
    ledrin::receipts::EditionLignes edition;
    edition.Ajouter(l);
    ledrin::receipts::SaisieEncaissement saisie;
    saisie.etablissementId = kEtablissement;
    saisie.compteId = caisse;
    saisie.tireur = QStringLiteral("DEBITEUR DE L'ANNEE");
    saisie.montant = edition.Total();
    const auto enc = encaissements.Enregistrer(saisie, edition, nullptr);
    ASSERT_TRUE(enc.Ok()) << enc.message << " " << enc.texte.toStdString();
    const Currency encaisse = saisie.montant;
    Livres(QStringLiteral("encaissement"));

    // The daily sheet posts every receipt waiting, the year's among them.
    comptables[0]->Activer();
    const auto soldesFiche = Soldes(g);
    ledrin::posting::TdmFichesQuotidiennes fiches(comptables[0]->Dm(), comptables[0]->Context(), etablissements);
    Currency items;
    QStringList pages;
    {
        ledrin::posting::EditionFQE fqe(fiches, QDateTime(kJour, QTime(16, 0)));
        ASSERT_FALSE(fqe.Vide());
        for (const auto& x : fqe.Items()) items += x.montant;
        TEntetePage entete = TEntetePage::Lire(g, kEtablissement);
        if (!entete.dateTravail.isValid()) entete.dateTravail = kJour;
        if (!entete.exercice) entete.exercice = 2018;
        auto etat = ledrin::posting::CreerEtatFichesQuotidiennes(entete, fqe.Items());
        const auto doc = etat->render();
        pages = PagesPdf(report::runHeadless(*etat, *doc, *report::headless()));
        fqe.Terminer();
    }
    const auto mouvements = Mouvements(soldesFiche, Soldes(g));
    Currency caisseMouvement = mouvements.count(QStringLiteral("5311")) ? mouvements.at(QStringLiteral("5311")) : Currency();
    Currency somme;
    for (const auto& [n, d] : mouvements) somme += d;
    EXPECT_EQ(somme, Currency()) << "the sheet's entries balance";
    EXPECT_GE(caisseMouvement, encaisse) << "the year's receipt is posted on the cash account";
    EXPECT_FALSE(pages.isEmpty()) << "the daily sheet was not printed";
    EXPECT_EQ(Entier(g, QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_COMPTABLES WHERE ENCAISSEMENT_COMPTABLE_ID = :I "
                                       "AND DATE_VALIDATION IS NOT NULL"),
                     {{QStringLiteral("I"), enc.id}}),
              1)
        << "the posted receipt is dated";
    Etape e(QStringLiteral("recettes encaissées"));
    e.Ajouter(QStringLiteral("créances reçues"), QString::number(operations.size()) + QStringLiteral(" / ") + recu.toString(2));
    e.Ajouter(QStringLiteral("mémoires reçus"), QString::number(memoires.size()) + QStringLiteral(" / ") + memoiresRecus.toString(2));
    e.Ajouter(QStringLiteral("encaissement ") + QString::number(enc.numero), encaisse);
    e.Ajouter(QStringLiteral("fiche quotidienne : lignes"), items);
    for (const auto& [n, d] : mouvements) e.Ajouter(QStringLiteral("mouvement du compte ") + n, d);
    e.Ecrire();
    Livres(QStringLiteral("fiche quotidienne"));
}

// The cheques waiting for their remittance slip (the college's, on its bank account with cheque
// slips) numbered and printed in one run by the second accountant's workstation, then committed:
// each cheque gets its slip number and edition date, the printed slips carry every cheque and
// their total, and the run moves no amount. A second run finds nothing left to number.
void LAnnee::RemiseDeCheques() {
    namespace sl = ledrin::slips;
    comptables[1]->Activer();
    auto& g = comptables[1]->C();
    const QString type = QStringLiteral("BANC");
    sl::TdmBordereaux slips(comptables[1]->Dm(), comptables[1]->Context());
    QString noeud;
    Currency attendu;
    std::vector<sl::LigneBordereau> enAttente;
    for (const auto& n : slips.ConstruireArbre(type)) {
        Currency total;
        auto l = slips.ChargerGrilleDetail(type, n.etablissementId, std::nullopt, &total);
        if (l.empty()) continue;
        noeud = n.etablissementId;
        attendu = total;
        enAttente = std::move(l);
        break;
    }
    ASSERT_FALSE(noeud.isEmpty()) << "no cheque waits for its slip";
    ASSERT_TRUE(slips.RIBBordereau(type, noeud, std::nullopt).has_value()) << "the slip's deposit account has no RIB";
    const auto soldes = Soldes(g);
    const int plusHaut = slips.NumeroBordMax(type, noeud);
    QStringList pages;
    QDateTime edition;
    int premier = 0, dernier = 0;
    {
        sl::EditionBordereaux run(slips, type, noeud);
        edition = run.DateEdition();
        premier = run.Premier();
        dernier = run.Dernier();
        ASSERT_EQ(run.Nombre(), static_cast<int>(enAttente.size()));
        sl::DonneesImpressionBordereaux d;
        d.type = type;
        d.entete = TEntetePage::Lire(g, noeud);
        if (!d.entete.dateTravail.isValid()) d.entete.dateTravail = kJour;
        if (!d.entete.exercice) d.entete.exercice = 2018;
        d.depot = slips.RIBBordereau(type, noeud, std::nullopt);
        d.lignes = slips.LignesImpression(type, noeud, edition);
        ASSERT_EQ(d.lignes.size(), enAttente.size());
        auto etat = sl::CreerEtatBordereaux(d);
        const auto doc = etat->render();
        pages = PagesPdf(report::runHeadless(*etat, *doc, *report::headless()));
        ASSERT_FALSE(pages.isEmpty()) << "the slips were not printed";
        run.Terminer();
    }
    EXPECT_EQ(premier, plusHaut + 1) << "the run numbers on from the kind's highest slip";
    const QString texte = pages.join(QLatin1Char('\f'));
    for (const auto& l : enAttente)
        EXPECT_TRUE(texte.contains(l.tireur)) << "the slip does not print the cheque of " << l.tireur.toStdString();
    EXPECT_TRUE(texte.contains(attendu.toString(2)) || texte.contains(attendu.toString(2).replace(QLatin1Char('.'), QLatin1Char(','))))
        << "the slip does not print its total " << attendu.toString(2).toStdString();
    // Committed: every cheque of the run carries its slip, seen from the other workstation.
    auto& autre = comptables[0]->C();
    db::NamedValues v{{QStringLiteral("D"), edition}};
    EXPECT_EQ(Montant(autre, QStringLiteral("SELECT COALESCE(SUM(MONTANT), 0) FROM ENCAISSEMENTS_COMPTABLES WHERE "
                                            "TYPE_BORDEREAU = 'BANC' AND DATE_EDITION = :D AND NUMERO_BORDEREAU IS NOT NULL"),
                      v),
              attendu);
    EXPECT_TRUE(slips.ChargerGrilleDetail(type, noeud, std::nullopt).empty()) << "a cheque was left waiting";
    EXPECT_EQ(Soldes(g), soldes) << "a remittance slip writes no entry";
    Etape e(QStringLiteral("remise de chèques"));
    e.Ajouter(QStringLiteral("établissement"), noeud);
    e.Ajouter(QStringLiteral("chèques / bordereaux"), QString::number(enAttente.size()) + QStringLiteral(" / ") +
                                                           QString::number(premier) + QStringLiteral("-") + QString::number(dernier));
    e.Ajouter(QStringLiteral("total remis"), attendu);
    e.Ajouter(QStringLiteral("pages imprimées"), QString::number(pages.size()));
    e.Ecrire();
    Livres(QStringLiteral("remise de chèques"));
}

// The cash offices, each on a workstation of the cash office program: M. FABRE's (college 0750002B)
// receives its authorisation, the set general accounting left waiting in the demonstration's files;
// M. LAMBERT's (the agency) pays an expense in cash, which moves its cash account by as much. (The
// receivables M. FABRE's office is sent and collects are the next stop's.)
void LAnnee::RegieAutoriseeEncaisseEtPaye() {
    const auto poste = [&](TdmMain& dm) { return PosteRegie(dm); };
    Etape e(QStringLiteral("régies"));
    {
        TdmMain dm;
        SessionContext ctx = poste(dm);
        vavuv::TdmRegies regies(dm, ctx);
        vavuv::TVavuv fabre;
        ASSERT_TRUE(regies.Charger(103, fabre));
        ctx.etablissementId = fabre.ETABLISSEMENT_ID;
        ASSERT_FALSE(regies.selectTypeHabilVavuv(103).recue);
        vavuv::receptions::TdmAssistReceptHR reception(dm, ctx, fabre, QString());
        const QString dossier = qEnvironmentVariable("QOR_SOURCE_DIR") + QStringLiteral("/db/demo/files/habilreg");
        ASSERT_TRUE(reception.ControlerPage0(dossier, {})) << dossier.toStdString();
        EXPECT_EQ(reception.Executer(), vavuv::receptions::GenreReception::Premiere);
        EXPECT_TRUE(regies.selectTypeHabilVavuv(103).recue);
        e.Ajouter(QStringLiteral("habilitation de la régie 103"), QStringLiteral("reçue"));
    }
    Livres(QStringLiteral("habilitation de la régie"));
    {
        TdmMain dm;
        SessionContext ctx = poste(dm);
        vavuv::TdmRegies regies(dm, ctx);
        vavuv::TVavuv lambert;
        ASSERT_TRUE(regies.Charger(101, lambert));
        ctx.etablissementId = lambert.ETABLISSEMENT_ID;
        vavuv::expenses::TdmdepenseRegisseur regie(dm, ctx, lambert);
        vavuv::expenses::TdmSituationCaisse situation(dm, ctx, lambert);
        const Currency caisseAvant = situation.GetSoldeCompteCaisse();
        const Currency montant = Euros("12.30");
        vavuv::expenses::TDepense d;
        for (const auto& m : regie.MoyensSaisie())
            if (m.code == QLatin1String("NUM")) d.MOYEN_REGLEMENT_VAVUV_ID = m.id;  // cash
        ASSERT_GT(d.MOYEN_REGLEMENT_VAVUV_ID, 0) << "the cash office pays in cash by no means";
        const auto fournisseurs = regie.Fournisseurs();
        ASSERT_FALSE(fournisseurs.empty());
        d.FOURNISSEUR_VAVUV_ID = fournisseurs.front().id;
        d.MONTANT = montant;
        d.DATE_DEPENSE = QDateTime(kJour, QTime(10, 0));
        vavuv::expenses::Lignes lignes;
        for (const auto& n : regie.PreparerNatures({}, QString(), false))
            if (lignes.empty() && (n.montantMax == Currency() || n.montantMax >= montant)) {
                vavuv::expenses::TLignedepense l;
                l.code = n.code;
                l.NATURE_DEPENSE_VAVUV_ID = n.id;
                l.montant = montant;
                l.service = regie.GetServiceUnique();
                lignes.push_back(l);
            }
        ASSERT_FALSE(lignes.empty()) << "no expense nature offered";
        const auto refus = regie.ControlerDepense(d, lignes, false);
        ASSERT_TRUE(refus.Accepte()) << refus.message << " " << refus.texte.toStdString();
        regie.Enregistrer(d, lignes);
        EXPECT_GT(d.NUMERO, 0);
        const Currency caisseApres = vavuv::expenses::TdmSituationCaisse(dm, ctx, lambert).GetSoldeCompteCaisse();
        EXPECT_EQ(caisseAvant - caisseApres, montant) << "the cash account pays the expense";
        e.Ajouter(QStringLiteral("dépense ") + QString::number(d.NUMERO) + QStringLiteral(" de la régie 101"), montant);
        e.Ajouter(QStringLiteral("caisse avant / après"), caisseAvant.toString(2) + QStringLiteral(" / ") + caisseApres.toString(2));
    }
    e.Ecrire();
    Livres(QStringLiteral("dépense de la régie"));
}

// M. LAMBERT's cash office (101) collects in cash what is left of one of the receivables the
// accounting officer sent it, validates its day (every operation pending: the year's receipt and
// expense and the demonstration's), then edits its general journal from the preview. The day's
// entries balance, the receivable is collected whole, the journal holds every line the day wrote
// and its total is their debits'. The period's closing and its sets' receptions are the next stop.
void LAnnee::RecetteJourneeEtJournalDeLaRegie() {
    // The cash office's workstation: its connection may be killed and opened again, so each module
    // takes the workstation's current one.
    Poste poste(base, vavuv::Program());
    SessionContext ctx = ContexteRegie();
    vavuv::TVavuv lambert;
    ASSERT_TRUE(vavuv::TdmRegies(poste.Dm(), ctx).Charger(101, lambert));
    ctx.etablissementId = lambert.ETABLISSEMENT_ID;
    const db::NamedValues regie{{QStringLiteral("R"), 101}};
    Etape e(QStringLiteral("recette, journée et journal de la régie 101"));
    RecetteDeLaRegie(poste, ctx, lambert, e);
    if (HasFatalFailure()) return;
    Livres(QStringLiteral("recette de la régie"));

    // The day: everything pending validated into one numbered day, in one transaction.
    const auto attente = [&] {
        return Entier(poste.C(), QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_REGIES WHERE VAVUV_ID = :R AND JOURNEE_ID IS NULL"),
                      regie);
    };
    const long long enAttente = attente();
    ASSERT_GT(enAttente, 0);
    if (panne == QLatin1String(kPanneJourneeRegie)) {
        // The workstation killed while the validation waits at the entries' lines, the pieces
        // renumbered and the first entry written: the base as it was, every operation still pending.
        const Empreintes avant = Empreindre(base);
        {
            vavuv::closing::TdmAssistantValiJournee validation(poste.Dm(), ctx, lambert);
            ASSERT_TRUE(validation.ControlerPrealables()) << "the day's validation refused its prerequisites";
            const Interruption i = Interrompre(base, QStringLiteral("LIGNES_ECRITURES_REGIES"), QStringLiteral("LIGNE_ECRITURE_VAVUV_ID"),
                                               poste, [&] {
                                                   validation.Preparer();
                                                   validation.Terminer();
                                               });
            ASSERT_TRUE(i.attendu) << "the day's validation never reached the entries' lines: " << i.raison.toStdString();
            EXPECT_TRUE(i.echec) << "a day's validation whose connection was killed must fail";
            EXPECT_FALSE(validation.EnCours()) << "the killed validation still holds its transaction";
        }
        poste.Reconnecter();
        ExpecterIntacte(base, avant, QStringLiteral("journée de la régie interrompue"));
        EXPECT_EQ(attente(), enAttente) << "an operation left pending";
        Livres(QStringLiteral("journée de la régie interrompue"));
    }
    int journee = 0;
    {
        vavuv::closing::TdmAssistantValiJournee validation(poste.Dm(), ctx, lambert);
        ASSERT_TRUE(validation.ControlerPrealables()) << "the day's validation refused its prerequisites";
        validation.Preparer();
        journee = validation.NumeroJournee();
        validation.Terminer();
    }
    EXPECT_GT(journee, 0);
    EXPECT_EQ(attente(), 0) << "an operation was left out of the day";
    e.Ajouter(QStringLiteral("journée ") + QString::number(journee) + QStringLiteral(" : opérations validées"), QString::number(enAttente));
    Livres(QStringLiteral("journée de la régie"));

    // The general journal, edited from its preview: it takes every line of the day.
    JournalDeLaRegie(poste, ctx, lambert, e);
    e.Ecrire();
    Livres(QStringLiteral("journal de la régie"));
    // The cash office's workstation leaves: general accounting's first one is the current again.
    comptables[0]->Activer();
}

// The receipt: cash, on the receivable with something left to collect, for all of it.
void LAnnee::RecetteDeLaRegie(Poste& poste, const SessionContext& ctx, const vavuv::TVavuv& lambert, Etape& e) {
    auto& dm = poste.Dm();
    auto& c = poste.C();
    vavuv::receipts::TdmRecetteRegisseur recettes(dm, ctx, lambert);
    const auto offertes = recettes.OuvrirCreances({}, -1, {});
    const vavuv::receipts::CreanceOfferte* creance = nullptr;
    for (const auto& o : offertes)
        if (!creance && o.Reste() > Currency() && o.realise == Currency()) creance = &o;
    ASSERT_NE(creance, nullptr) << "no receivable of the cash office is left to collect";
    const RecetteEnNumeraire x = EncaisserEnNumeraire(dm, ctx, lambert, recettes, *creance);
    ASSERT_GT(x.recette.numero, 0);
    e.Ajouter(QStringLiteral("caisse avant / après"), x.caisseAvant.toString(2) + QStringLiteral(" / ") + x.caisseApres.toString(2));
    const db::NamedValues numero{{QStringLiteral("R"), 101}, {QStringLiteral("N"), creance->numero}};
    EXPECT_EQ(Montant(c, QStringLiteral("SELECT MONTANT - MONTANT_REALISE FROM CREANCES_REGIES WHERE VAVUV_ID = :R AND NUMERO = :N"), numero),
              Currency())
        << "the receipt collects the receivable whole";
    e.Ajouter(QStringLiteral("recette ") + QString::number(x.recette.numero) + QStringLiteral(" sur ") + creance->numero, x.recette.montant);
}

// The general journal, edited from its preview: it takes every line of the day.
void LAnnee::JournalDeLaRegie(Poste& poste, const SessionContext& ctx, const vavuv::TVavuv& lambert, Etape& e) {
    vavuv::closing::TdmJournal journal(poste.Dm(), ctx, lambert);
    const auto attente = journal.Lignes(vavuv::closing::TLignes::EnAttente);
    ASSERT_FALSE(attente.empty()) << "the validated day left no line for the journal";
    Currency debits, credits;
    for (const auto& x : attente) {
        debits += x.debit.value_or(Currency());
        credits += x.credit.value_or(Currency());
    }
    EXPECT_EQ(debits, credits) << "the day's entries balance";
    QStringList pages;
    const auto edite = journal.Editer(true, [&](report::Report& etat) {
        bool imprime = false;
        QObject::connect(&etat, &report::Report::printingCompleted, [&imprime] { imprime = true; });
        const auto doc = etat.render();
        pages = PagesPdf(report::runHeadless(etat, *doc, *report::headless()));
        EXPECT_TRUE(imprime);
    });
    ASSERT_EQ(edite.issue, vavuv::closing::TIssueEdition::Imprime);
    EXPECT_EQ(edite.total, debits) << "the journal's total is its lines' debits";
    EXPECT_TRUE(journal.Lignes(vavuv::closing::TLignes::EnAttente).empty()) << "a line was left out of the journal";
    EXPECT_EQ(journal.Lignes(vavuv::closing::TLignes::Journal, edite.journalId).size(), attente.size());
    EXPECT_FALSE(pages.isEmpty()) << "the journal was not printed";
    e.Ajouter(QStringLiteral("journal ") + QString::number(edite.numero) + QStringLiteral(" : lignes"), QString::number(attente.size()));
    e.Ajouter(QStringLiteral("journal ") + QString::number(edite.numero) + QStringLiteral(" : total"), edite.total);
}

// The demonstration's first advance due date not launched yet, run as the direct debits' wizard ends
// it: the debtors' lines collected in one transaction and the pain.008 file put in place once
// committed, valid against the published schema, its control sum the lines'; then one collection's
// reject taken back in the due date's history.
void LAnnee::Prelevements() {
    comptables[0]->Activer();
    namespace dd = ledrin::direct_debits;
    dd::run::TdmAssistPrelevement prelevement(comptables[0]->Dm(), comptables[0]->Context());
    Etape e(QStringLiteral("prélèvements"));
    dd::sepa::PlanPrelevement plan;
    for (const auto& etab : prelevement.OuvrirEtablissements()) {
        for (const auto& ech : prelevement.OuvrirEcheances(etab.code)) {
            if (ech.Ajustement()) continue;
            auto lignes = prelevement.LignesAvance(etab.code);
            if (lignes.empty()) continue;
            plan.type = dd::run::TypeRun::Avance;
            plan.etab = prelevement.OuvrirEtabAPrelever(etab.code);
            plan.echeanceId = ech.id;
            plan.echeance = plan.reglement = ech.reglement;
            plan.aPrelever = lignes;
            break;
        }
        if (!plan.aPrelever.empty()) break;
    }
    ASSERT_FALSE(plan.aPrelever.empty()) << "the demonstration offers no advance due date to collect";
    QTemporaryDir dossier;
    plan.dossier = dossier.path();
    plan.sepa = prelevement.ModeSepa();
    Currency aPrelever;
    for (const auto& l : plan.aPrelever) aPrelever += l.aPrelever;
    const QString etab = plan.etab.code;
    const auto r = dd::sepa::ExecuterPrelevement(prelevement, plan, QDateTime(kJour, QTime(11, 0)));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    ASSERT_FALSE(r.fichiers.isEmpty()) << "no pain.008 file";
    Currency controle;
    for (const QString& f : r.fichiers) {
        const QString xsd =
            QStringLiteral("/usr/lib/python3/dist-packages/trytond/modules/account_payment_sepa/tests/pain.008.001.02.xsd");
        QProcess xmllint;
        xmllint.setProcessChannelMode(QProcess::MergedChannels);
        xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), xsd, f});
        ASSERT_TRUE(xmllint.waitForFinished(60000));
        EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAll().toStdString();
        QFile x(f);
        ASSERT_TRUE(x.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&x);
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("GrpHdr")) {
                while (!(xml.readNext() == QXmlStreamReader::EndElement && xml.name() == QLatin1String("GrpHdr")) && !xml.atEnd())
                    if (xml.isStartElement() && xml.name() == QLatin1String("CtrlSum")) controle += *Currency::parse(xml.readElementText());
            }
        e.Ajouter(QStringLiteral("fichier ") + QFileInfo(f).fileName(), xmllint.exitCode() == 0 ? QStringLiteral("pain.008.001.02 valide")
                                                                                               : QStringLiteral("invalide"));
    }
    EXPECT_EQ(controle, aPrelever) << "the files' control sums are the lines collected";
    const Currency enBase = Montant(comptables[0]->C(),
                                    QStringLiteral("SELECT COALESCE(SUM(M_PRELEVE), 0) FROM PRELEVEMENTS WHERE ECHEANCE_PRELEVEMENT_ID = :E"),
                                    {{QStringLiteral("E"), plan.echeanceId}});
    EXPECT_EQ(enBase, aPrelever);
    e.Ajouter(QStringLiteral("établissement / échéance"), etab + QStringLiteral(" / ") + plan.echeance.toString(Qt::ISODate));
    e.Ajouter(QStringLiteral("débiteurs prélevés"), QString::number(plan.aPrelever.size()));
    e.Ajouter(QStringLiteral("à prélever / en base / CtrlSum"),
              aPrelever.toString(2) + QStringLiteral(" / ") + enBase.toString(2) + QStringLiteral(" / ") + controle.toString(2));
    Livres(QStringLiteral("prélèvements"));

    // A debtor's bank sends the collection back: the second workstation takes the reject in the
    // history of the due date, before the debtor's DDR; the collection is marked rejected, the
    // reject recorded once, and whatever it writes balances.
    comptables[1]->Activer();
    dd::history::TdmVisuHistoPrelevements historique(comptables[1]->Dm(), comptables[1]->Context());
    ASSERT_TRUE(historique.RejetsPossibles(etab, plan.reglement)) << "the due date just run takes no reject";
    Currency totalEcheance;
    bool rejetExiste = true;
    const auto lignesEcheance = historique.OuvrirEcheance(etab, plan.reglement, totalEcheance, rejetExiste);
    ASSERT_FALSE(lignesEcheance.empty());
    EXPECT_FALSE(rejetExiste);
    EXPECT_EQ(totalEcheance, aPrelever) << "the history shows the due date's collections";
    const auto& rejete = lignesEcheance.front();
    auto& g2 = comptables[1]->C();
    const QString nouvelles = QStringLiteral("SELECT CONCAT(COUNT(DISTINCT E.ECRITURE_ID), '/', CAST(COALESCE(SUM(L.DEBIT), 0) AS DECIMAL(15,2)), '/', "
                                             "CAST(COALESCE(SUM(COALESCE(L.DEBIT, 0) - COALESCE(L.CREDIT, 0)), 0) AS DECIMAL(15,2))) "
                                             "FROM ECRITURES E JOIN LIGNES_ECRITURES L ON L.ECRITURE_ID = E.ECRITURE_ID "
                                             "WHERE E.ECRITURE_ID > :M");
    const db::NamedValues depuis{{QStringLiteral("M"), Entier(g2, QStringLiteral("SELECT COALESCE(MAX(ECRITURE_ID), 0) FROM ECRITURES"))}};
    const auto m = historique.EnregistreRejet(dd::history::ModeRejet::Rejet, rejete.prelevementId, QStringLiteral("A"));
    ASSERT_TRUE(m.enregistre) << m.texte.toStdString();
    const db::NamedValues p{{QStringLiteral("P"), rejete.prelevementId}};
    EXPECT_EQ(Texte(comptables[0]->C(), QStringLiteral("SELECT COALESCE(REJET, '-') FROM PRELEVEMENTS WHERE PRELEVEMENT_ID = :P"), p),
              QStringLiteral("O"));
    EXPECT_EQ(Entier(comptables[0]->C(), QStringLiteral("SELECT COUNT(*) FROM REJETS_PRELEVEMENTS WHERE PRELEVEMENT_ID = :P"), p), 1);
    const QString ecrites = Texte(g2, nouvelles, depuis);
    EXPECT_EQ(ecrites.section(QLatin1Char('/'), 2), QStringLiteral("0.00")) << "the reject's entries balance";
    // The debtor's advance was collected this year: the reject takes it back by one entry of the
    // collection's amount.
    EXPECT_EQ(m.genre, dd::history::TMsgRejet::Information) << m.texte.toStdString();
    EXPECT_EQ(ecrites.section(QLatin1Char('/'), 0, 1), QStringLiteral("1/") + rejete.montant.toString(2));
    EXPECT_FALSE(historique.RejetsPossibles(etab, plan.reglement) && historique.ReprisePossible(etab, plan.reglement))
        << "once a reject is entered the run is not resumed";
    e.Ajouter(QStringLiteral("rejet de ") + rejete.debiteur.left(30), rejete.montant);
    e.Ajouter(QStringLiteral("écritures du rejet / débit"), ecrites.section(QLatin1Char('/'), 0, 1));
    e.Ajouter(QStringLiteral("message"), m.texte.left(60));
    e.Ecrire();
    Livres(QStringLiteral("rejet de prélèvement"));
}

// The periodic verification, every control the wizard selects, after the session validation: its
// balance totals are the trial balance's, each side; it writes nothing. Its verdicts go to the log
// (the demonstration's own documents leave some controls to check).
void LAnnee::VerificationPeriodique() {
    comptables[0]->Activer();
    auto& g = comptables[0]->C();
    const auto soldes = Soldes(g);
    ledrin::verification::TdmAssistVerifPerio verification(comptables[0]->Dm(), comptables[0]->Context());
    verification.DebuterVerification();
    Etape e(QStringLiteral("vérification périodique"));
    int executes = 0;
    for (const auto& l : verification.InitialiserControles()) {
        if (l.selection != QLatin1String("Oui")) continue;
        ++executes;
        const int verdict = verification.ExecuterControle(l.numero);
        e.Ajouter(QStringLiteral("%1 %2").arg(l.numero, 2).arg(l.titre.left(50)), ledrin::verification::LibelleVerdict(verdict));
    }
    EXPECT_GE(executes, 1);
    ASSERT_EQ(verification.ExecuterControle(1), verification.ExecuterControle(1)) << "a control's verdict is stable";
    ledrin::ledger::TdmBalances balances(comptables[0]->Dm(), comptables[0]->Context());
    Currency debits, credits;
    for (const auto& s : balances.SommesComptes(QLatin1Char('G'))) {
        debits += s.debit.value_or(Currency());
        credits += s.credit.value_or(Currency());
    }
    EXPECT_EQ(verification.TotauxC01().balanceDebit, debits);
    EXPECT_EQ(verification.TotauxC01().balanceCredit, credits);
    EXPECT_EQ(Soldes(g), soldes) << "the verification writes nothing";
    e.Ajouter(QStringLiteral("balance débit / crédit (contrôle 1)"),
              verification.TotauxC01().balanceDebit.toString(2) + QStringLiteral(" / ") +
                  verification.TotauxC01().balanceCredit.toString(2));
    e.Ajouter(QStringLiteral("journal débit / crédit (contrôle 1)"),
              verification.TotauxC01().journalDebit.toString(2) + QStringLiteral(" / ") +
                  verification.TotauxC01().journalCredit.toString(2));
    e.Ecrire();
    Livres(QStringLiteral("vérification périodique"));
}

void LAnnee::ValidationDeSession() {
    comptables[1]->Activer();
    auto& g = comptables[1]->C();
    const auto soldes = Soldes(g);
    // The agency first, then every other establishment whose drafts the year made (the online
    // payments' posting sheets of the college and its annexes): a year is not changed with drafts.
    QStringList etablissements{kEtablissement};
    {
        auto q = db::OpenStatement(g, QStringLiteral("SELECT DISTINCT ETABLISSEMENT_ID FROM ECRITURES WHERE VALEURS = 'G' AND "
                                                     "DATE_VALIDATION IS NULL AND ETABLISSEMENT_ID <> :E ORDER BY 1"),
                                   {{QStringLiteral("E"), kEtablissement}});
        for (; !q->Eof(); q->Next()) etablissements << q->Fields(0).AsString();
    }
    int validees = 0;
    for (const QString& etablissement : etablissements) {
        SessionContext ctx = comptables[1]->Context();
        ctx.etablissementId = etablissement;
        ledrin::ledger::TdmAssistValidSession session(comptables[1]->Dm(), ctx);
        const auto bornes = session.BornesValidation(QLatin1Char('G'));
        ASSERT_TRUE(bornes.possible) << etablissement.toStdString();
        const auto r = session.Executer(QLatin1Char('G'), bornes.maximum, false);
        ASSERT_TRUE(r.succes) << etablissement.toStdString() << ": " << r.messageUtilisateur.toStdString();
        validees += r.nombreValidees;
    }
    EXPECT_EQ(Texte(g, QStringLiteral("SELECT COALESCE(GROUP_CONCAT(CONCAT(ETABLISSEMENT_ID, ' ', ECRITURE_ID) ORDER BY ECRITURE_ID), '') "
                                      "FROM ECRITURES WHERE VALEURS = 'G' AND (COALESCE(NUMERO_ECRITURE, 0) = 0 OR DATE_VALIDATION IS NULL)")),
              QString())
        << "every general entry of the year numbered and dated";
    EXPECT_EQ(Soldes(g), soldes) << "numbering moves no amount";
    Etape e(QStringLiteral("validation de session"));
    e.Ajouter(QStringLiteral("établissements"), etablissements.join(QStringLiteral(", ")));
    e.Ajouter(QStringLiteral("écritures validées"), QString::number(validees));
    e.Ecrire();
    Livres(QStringLiteral("validation de session"));
}

// The handover minutes of the change of accountant the demonstration has under way at the agency:
// the checks before printing, then the minutes printed from their preview. When a check refuses
// (the handover developments of the year not printed yet: they are still being built), its message
// goes to the log and the minutes.
// flag stays "N"; printed, the flag is "O" and the minutes carry the agency's cash.
void LAnnee::RemiseDeService() {
    comptables[0]->Activer();
    auto& g = comptables[0]->C();
    const db::NamedValues agence{{QStringLiteral("E"), kEtablissement}};
    QStringList messages;
    ledrin::handover::DialoguePV dialogue;
    dialogue.avertir = [&](const QString& m) { messages << m; };
    dialogue.informer = [&](const QString& m) { messages << m; };
    // The cash offices' closing is not among the year's stops yet: asked whether to close them
    // first, the accountant goes on with the minutes.
    dialogue.confirmer = [&](const QString& m) {
        messages << m;
        return false;
    };
    const auto soldes = Soldes(g);
    ledrin::handover::TdmPVRemiseService pv(comptables[0]->Dm(), comptables[0]->Context(), dialogue);
    TEntetePage entete = TEntetePage::Lire(g, kEtablissement);
    entete.masqueMontant = QStringLiteral("0,.00");
    QString pdf;
    bool imprime = false;
    const bool accepte = pv.Initialiser(
        entete,
        [&](report::Report& r) {
            const auto doc = r.render();
            pdf = report::runHeadless(r, *doc, *report::headless());
        },
        &imprime);
    const QString drapeau = Texte(g, QStringLiteral("SELECT PV_REMISE FROM PASSATIONS WHERE ETABLISSEMENT_ID = :E"), agence);
    Etape e(QStringLiteral("procès-verbal de remise de service"));
    e.Ajouter(QStringLiteral("contrôles"), accepte ? QStringLiteral("acceptés") : QStringLiteral("refusés"));
    for (const QString& m : messages)
        for (const QString& l : m.split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts))
            e.Ajouter(QStringLiteral("message"), l.simplified().left(90));
    e.Ajouter(QStringLiteral("PV_REMISE"), drapeau);
    if (accepte && imprime) {
        EXPECT_EQ(drapeau, QStringLiteral("O"));
        const QString texte = PagesPdf(pdf).join(QLatin1Char('\f'));
        EXPECT_TRUE(texte.contains(QStringLiteral("ATTESTATION ADMINISTRATIVE"))) << texte.toStdString();
        e.Ajouter(QStringLiteral("pages imprimées"), QString::number(PagesPdf(pdf).size()));
    } else {
        EXPECT_NE(drapeau, QStringLiteral("O")) << "minutes not printed are not counted printed";
        EXPECT_FALSE(messages.isEmpty()) << "a refusal says why";
    }
    EXPECT_EQ(Soldes(g), soldes) << "the minutes move no amount";
    e.Ecrire();
    Livres(QStringLiteral("remise de service"));
}

void LAnnee::BalanceContreLedger() {
    comptables[0]->Activer();
    ledrin::ledger::TdmBalances balances(comptables[0]->Dm(), comptables[0]->Context());
    // Both kinds of values, as the balance window's sums give them.
    std::map<QString, Currency> balance;
    Currency debits, credits;
    for (const auto& s : balances.SommesComptes(QLatin1Char('*'))) {
        const Currency d = s.debit.value_or(Currency()), c = s.credit.value_or(Currency());
        balance[s.numero] += d - c;
        debits += d;
        credits += c;
    }
    soldesClos = balance;
    EXPECT_EQ(debits, credits) << "the trial balance balances";
    const QString fichier = QDir(fichiers.path()).filePath(QStringLiteral("journal-2018.ledger"));
    const int ecritures = EcrireJournalLedger(comptables[0]->C(), kEtablissement, fichier);
    ASSERT_GT(ecritures, 0);
    const auto ledger = SoldesLedger(fichier);
    // Account by account, to the cent, either way.
    int comptes = 0;
    for (const auto& [n, solde] : balance) {
        ++comptes;
        const auto l = ledger.find(n);
        EXPECT_TRUE(l != ledger.end()) << "ledger does not know account " << n.toStdString();
        if (l != ledger.end()) {
            EXPECT_EQ(l->second, solde) << "account " << n.toStdString();
        }
    }
    for (const auto& [n, solde] : ledger) {
        EXPECT_TRUE(balance.count(n)) << "the trial balance does not show account " << n.toStdString();
    }
    Etape e(QStringLiteral("balance de l'exercice clos contre ledger-cli"));
    e.Ajouter(QStringLiteral("écritures du journal"), QString::number(ecritures));
    e.Ajouter(QStringLiteral("comptes de la balance / de ledger"),
              QString::number(comptes) + QStringLiteral(" / ") + QString::number(ledger.size()));
    e.Ajouter(QStringLiteral("total débit"), debits);
    e.Ajouter(QStringLiteral("total crédit"), credits);
    for (const char* n : {"4011", "5120", "5311", "6068", "6251"}) {
        const QString k = QString::fromLatin1(n);
        if (!balance.count(k)) continue;
        e.Ajouter(QStringLiteral("solde ") + k + QStringLiteral(" (balance / ledger)"),
                                        balance[k].toString(2) + QStringLiteral(" / ") +
                                            (ledger.count(k) ? ledger.at(k).toString(2) : QStringLiteral("-")));
    }
    e.Ecrire();
    Livres(QStringLiteral("balance"));
}

void LAnnee::ChangementExercice() {
    // Everybody leaves the closing year before its change.
    for (auto& p : comptables) p.reset();
    for (auto& p : ordonnateurs) p.reset();
    suivante = BaseSuivante(base);
    {
        auto a = Ouvrir(base);
        avantClos = Inventorier(*a, base);
    }
    // The administrator's wizard on the next base, opened as the program opens it, run through its
    // execute step; with `tuer`, the program dies just before the next base commits: the server ends
    // both of its connections (each waited for until gone), their transactions with them.
    const auto basculer = [&](bool tuer, torvane::rollover::ResultatBasculement& r) {
        torvane::testing::Poste administrateur(Sur(suivante));
        torvane::rollover::TdmAssistBasculement annee(*administrateur.dm, administrateur.session);
        torvane::rollover::TdmAssistBasculementLedrin ledrin(annee);
        annee.SetParametresAnterieurs(Sur(base));
        QStringList vuren;
        const auto ouverture = annee.Ouvrir(vuren);
        ASSERT_TRUE(ouverture.InitTerminee && ouverture.BaseVerrouillee) << torvane::rollover::LibelleAccueil(ouverture).toStdString();
        ledrin.NomenclatureRef();
        ledrin.ExistePrelevements();
        ledrin.AssistantInitialise = true;
        // What the checks before the change find in the closing year, for the year's log: the stops
        // still empty leave the demonstration's own pending documents in place, so the change is run
        // past them as its execute step allows.
        ledrin.ControlesBloquants(annee.Type(), {}, {}, {});
        if (!tuer) {
            Etape controles(QStringLiteral("contrôles bloquants avant le changement d'exercice"));
            for (const auto& c : torvane::rollover::TableControles())
                if (c.bloquant && annee.Controles().Trouve(c.code)) controles.Ajouter(c.code, c.titre.left(60));
            controles.Ecrire();
        }
        torvane::rollover::PointsBasculement points;
        if (tuer)
            points.avantCommitNouvelle = [&] {
                Tuer(static_cast<int>(administrateur.conn().ConnectionId()));
                Tuer(static_cast<int>(annee.Ancienne().ConnectionId()));
            };
        r = torvane::rollover::Executer(*administrateur.dm, annee, ledrin, vuren, points);
    };
    if (panne == QLatin1String(kPanneChangement)) {
        // Killed with every copy made, nothing committed: both bases as they were, the next one still
        // waiting for its change.
        const Empreintes closAvant = Empreindre(base), suivanteAvant = Empreindre(suivante);
        const QString exercice = QStringLiteral("SELECT CONCAT(ANNEE_EXERCICE, A_BASCULER, COALESCE(EXERCICE, '-')) FROM CONSTANTES");
        const QString closExercice = Texte(*Ouvrir(base), exercice), suivanteExercice = Texte(*Ouvrir(suivante), exercice);
        torvane::rollover::ResultatBasculement tue;
        basculer(true, tue);
        if (HasFatalFailure()) return;
        EXPECT_FALSE(tue.reussi) << "a change of year whose connections were killed must not report success";
        ExpecterIntacte(suivante, suivanteAvant, QStringLiteral("exercice suivant, changement interrompu"));
        // Of the dead wizard, the closing base keeps only the application lock its opening committed
        // (PIECES_VURE); the server's own lock went with its connection, so the retry's wizard opens
        // the base all the same, and its end lifts that mark.
        ExpecterIntacte(base, closAvant, QStringLiteral("exercice clos, changement interrompu"), {QStringLiteral("PIECES_VURE")});
        EXPECT_EQ(Texte(*Ouvrir(base), QStringLiteral("SELECT VERROU_APPLI FROM PIECES_VURE")), QStringLiteral("O"));
        EXPECT_EQ(Texte(*Ouvrir(base), exercice), closExercice);
        EXPECT_EQ(Texte(*Ouvrir(suivante), exercice), suivanteExercice);
        Livres(QStringLiteral("changement d'exercice interrompu"));
    }
    {
        torvane::rollover::ResultatBasculement r;
        basculer(false, r);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(r.reussi) << r.erreur.toStdString();
        EXPECT_EQ(Texte(*Ouvrir(base), QStringLiteral("SELECT CONCAT(EXERCICE, VERROU_APPLI) FROM CONSTANTES, PIECES_VURE")),
                  QStringLiteral("AN"))
            << "the closing year is marked changed and its wizard's lock lifted";
    }
    {
        auto a = Ouvrir(base);
        auto n = Ouvrir(suivante);
        apresClos = Inventorier(*a, base);
        apresSuivante = Inventorier(*n, suivante);
        EXPECT_EQ(Texte(*n, QStringLiteral("SELECT CONCAT(ANNEE_EXERCICE, A_BASCULER) FROM CONSTANTES")),
                  QStringLiteral("%1N").arg(kAnneeSuivante));
    }
    EcrireInventaires(avantClos, apresClos, apresSuivante);
    // The closing year keeps its documents: the change writes only its own marks there.
    for (const char* t : {"ECRITURES", "LIGNES_ECRITURES", "MANDATS", "LIGNES_PAIEMENTS", "CREANCES", "VERSIONS_CREANCES"}) {
        const QString n = QString::fromLatin1(t);
        ASSERT_TRUE(avantClos.count(n) && apresClos.count(n)) << t;
        EXPECT_EQ(avantClos.at(n).lignes, apresClos.at(n).lignes) << t;
        EXPECT_EQ(avantClos.at(n).montant, apresClos.at(n).montant) << t;
    }
    // What the next year takes whole: the suppliers and the establishments; of the receivables, those
    // still owed (the one the year's receipt settled stays behind).
    const QString dues = QStringLiteral(
        "SELECT CONCAT(COUNT(*), '/', CAST(COALESCE(SUM(V.MONTANT_TOTAL), 0) AS DECIMAL(15,2)), '/', "
        "CAST(COALESCE(SUM(C.MONTANT_REALISE), 0) AS DECIMAL(15,2))) FROM CREANCES C JOIN VERSIONS_CREANCES V ON "
        "V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' AND V.ANNULEE = 'N' JOIN ETABLISSEMENTS E ON "
        "E.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O' WHERE V.MONTANT_TOTAL <> C.MONTANT_REALISE");
    const QString duesClos = Texte(*Ouvrir(base), dues);
    EXPECT_EQ(Texte(*Ouvrir(suivante), dues), duesClos) << "the receivables still owed";
    EXPECT_EQ(Texte(*Ouvrir(suivante), QStringLiteral("SELECT COUNT(*) FROM CREANCES C JOIN VERSIONS_CREANCES V ON "
                                                      "V.CREANCE_ID = C.CREANCE_ID WHERE V.MONTANT_TOTAL = C.MONTANT_REALISE")),
              QStringLiteral("0"))
        << "a settled receivable stays with its year";
    // (but the régisseurs' suppliers, which the cash office's expenses received as DAO made: the
    // next year's budget program makes them again from the sets it receives).
    const long long regisseurs = Entier(*Ouvrir(base), QStringLiteral("SELECT COUNT(*) FROM FOURNISSEURS WHERE COALESCE(VAVUV_AVANCE, '') <> ''"));
    for (const char* t : {"FOURNISSEURS", "ETABLISSEMENTS"}) {
        const QString n = QString::fromLatin1(t);
        EXPECT_EQ(apresSuivante.at(n).lignes, avantClos.at(n).lignes - (n == QLatin1String("FOURNISSEURS") ? regisseurs : 0)) << t;
        EXPECT_EQ(apresSuivante.at(n).montant, avantClos.at(n).montant) << t;
    }

    // The opening balances: each liaison (185) and treasury (5) account of the agency opens the next
    // year on its closing balance, the whole balanced on 890.
    auto n = Ouvrir(suivante);
    std::map<QString, Currency> ouverture;
    {
        auto q = db::OpenStatement(*n,
                                   QStringLiteral("SELECT G.NUMERO, SUM(COALESCE(L.DEBIT, 0) - COALESCE(L.CREDIT, 0)) FROM "
                                                  "LIGNES_ECRITURES L JOIN ECRITURES E ON E.ECRITURE_ID = L.ECRITURE_ID JOIN "
                                                  "COMPTES_CG G ON G.COMPTE_CG_ID = L.COMPTE_CG_ID WHERE E.BILAN_ENTREE = 'O' AND "
                                                  "E.ETABLISSEMENT_ID = :E GROUP BY G.NUMERO"),
                                   {{QStringLiteral("E"), kEtablissement}});
        for (; !q->Eof(); q->Next()) ouverture[q->Fields(0).AsString().trimmed()] = q->Fields(1).AsCurrency();
    }
    std::map<QString, Currency> reportes;
    Currency total;
    for (const auto& [numero, solde] : soldesClos)
        if ((numero.startsWith(QStringLiteral("185")) || numero.startsWith(QLatin1Char('5'))) && solde != Currency()) {
            reportes[numero] = solde;
            total += solde;
        }
    ASSERT_FALSE(reportes.empty()) << "the closing year has no treasury balance to carry";
    if (total != Currency()) reportes[QStringLiteral("890")] = -total;
    std::map<QString, Currency> ouvertureNonNulle;
    for (const auto& [numero, solde] : ouverture)
        if (solde != Currency()) ouvertureNonNulle[numero] = solde;
    EXPECT_EQ(ouvertureNonNulle, reportes) << "the next year opens on the closing balances carried";
    Etape e(QStringLiteral("changement d'exercice : soldes reportés"));
    for (const auto& [numero, solde] : reportes)
        e.Ajouter(QStringLiteral("compte ") + numero + QStringLiteral(" (clos / ouverture)"),
                  solde.toString(2) + QStringLiteral(" / ") +
                      (ouverture.count(numero) ? ouverture.at(numero).toString(2) : QStringLiteral("-")));
    e.Ecrire();
    Livres(QStringLiteral("changement d'exercice"));
}

void LAnnee::PremiereEcritureSuivante() {
    // The next year's accountant, on its own workstation of the new base, withdraws cash from the
    // bank account carried: a first entry on the carried balances.
    Poste comptable(suivante, ledrin::Program());
    comptable.Activer();
    AnneeExercice = kAnneeSuivante;
    DateTravail = QDate(kAnneeSuivante, 1, 10);
    SessionContext contexte = comptable.Context();
    contexte.anneeExercice = kAnneeSuivante;
    contexte.dateTravail = DateTravail;
    auto& n = comptable.C();
    const auto compte = [&](const char* numero) {
        return Entier(n, QStringLiteral("SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = :E AND NUMERO = :N"),
                      {{QStringLiteral("E"), kEtablissement}, {QStringLiteral("N"), QString::fromLatin1(numero)}});
    };
    const std::int64_t banque = compte("5120"), caisse = compte("5311");
    ASSERT_GT(banque, 0);
    ASSERT_GT(caisse, 0);
    const auto avant = Soldes(n);
    const Currency retrait = Euros("150.00");
    ledrin::ledger::TdmEcritures ecritures(comptable.Dm(), contexte);
    ecritures.DebuterCreation();
    ecritures.CreerEcritureBrouillard(QLatin1Char('G'), QString());
    ecritures.AjouterLigneSaisie(false, caisse, retrait, QStringLiteral("Retrait"), ecritures.NumeroLignePropose(false, false),
                                 false, QLatin1Char('G'));
    ecritures.AjouterLigneSaisie(true, banque, retrait, QStringLiteral("Retrait"), ecritures.NumeroLignePropose(true, false),
                                 false, QLatin1Char('G'));
    ASSERT_TRUE(ecritures.EcritureEquilibree(false));
    ecritures.ValiderSaisie(ledrin::ledger::TdmEcritures::Creation, QString(), QString());
    const auto mouvements = Mouvements(avant, Soldes(n));
    EXPECT_EQ(mouvements, (std::map<QString, Currency>{{QStringLiteral("5311"), retrait}, {QStringLiteral("5120"), -retrait}}));
    const auto carried = [&](const char* k) {
        const auto i = soldesClos.find(QString::fromLatin1(k));
        return i == soldesClos.end() ? Currency() : i->second;
    };
    EXPECT_EQ(SoldeCompte(n, QStringLiteral("5120")), carried("5120") - retrait);
    EXPECT_EQ(SoldeCompte(n, QStringLiteral("5311")), carried("5311") + retrait);
    Etape e(QStringLiteral("première écriture de l'exercice suivant"));
    e.Ajouter(QStringLiteral("5120 reporté puis après"), carried("5120").toString(2) + QStringLiteral(" / ") +
                                                          SoldeCompte(n, QStringLiteral("5120")).toString(2));
    e.Ajouter(QStringLiteral("5311 reporté puis après"), carried("5311").toString(2) + QStringLiteral(" / ") +
                                                          SoldeCompte(n, QStringLiteral("5311")).toString(2));
    e.Ecrire();
    Livres(QStringLiteral("première écriture de l'exercice suivant"));
}

void LAnnee::Annee() {
    const std::vector<std::pair<const char*, void (LAnnee::*)()>> etapes{
        {"budget reçu", &LAnnee::BudgetRecu},
        {"décision modificative", &LAnnee::DecisionModificative},
        {"engagements et liquidations", &LAnnee::EngagementsEtLiquidations},
        {"mandatement", &LAnnee::Mandatement},
        {"recettes émises", &LAnnee::RecettesEmises},
        {"écritures envoyées et validées", &LAnnee::EcrituresEnvoyeesEtValidees},
        {"paiements réglés", &LAnnee::PaiementsRegles},
        {"recettes encaissées", &LAnnee::RecettesEncaissees},
        {"remise de chèques", &LAnnee::RemiseDeCheques},
        {"paiements en ligne", &LAnnee::PaiementsEnLigne},
        {"régie", &LAnnee::RegieAutoriseeEncaisseEtPaye},
        {"créances de la régie", &LAnnee::CreancesDeLaRegie},
        {"recette, journée et journal de la régie", &LAnnee::RecetteJourneeEtJournalDeLaRegie},
        {"fin de période de la régie", &LAnnee::FinDePeriodeDeLaRegie},
        {"prélèvements", &LAnnee::Prelevements},
        {"réimputation et reversement", &LAnnee::ReimputationEtReversement},
        {"validation de session", &LAnnee::ValidationDeSession},
        {"vérification périodique", &LAnnee::VerificationPeriodique},
        {"remise de service", &LAnnee::RemiseDeService},
        {"extourne de fin d'exercice", &LAnnee::ExtourneDeFinDExercice},
        {"balance contre ledger-cli", &LAnnee::BalanceContreLedger},
        {"changement d'exercice", &LAnnee::ChangementExercice},
        {"extourne reçue dans l'exercice suivant", &LAnnee::ExtourneRecueDansLExerciceSuivant},
        {"première écriture de l'exercice suivant", &LAnnee::PremiereEcritureSuivante},
    };
    for (const auto& [nom, etape] : etapes) {
        SCOPED_TRACE(nom);
        (this->*etape)();
        if (HasFatalFailure()) return;
    }
    // The year's end: the plain year keeps it; a year with a fault ends on the same figures.
    const FinDAnnee fin = Fin();
    if (panne.isEmpty()) {
        Temoin() = fin;
        return;
    }
    if (!Temoin()) {
        std::printf("[panne] no plain year ran before in this process: the end is checked by the stops alone\n");
        std::fflush(stdout);
        return;
    }
    EXPECT_EQ(fin.soldesClos, Temoin()->soldesClos) << "the closing year's trial balance";
    EXPECT_EQ(fin.soldesSuivants, Temoin()->soldesSuivants) << "the next year's balances";
    ExpecterInventairesEgaux(Temoin()->clos, fin.clos, QStringLiteral("exercice clos en fin d'année"));
    ExpecterInventairesEgaux(Temoin()->suivante, fin.suivante, QStringLiteral("exercice suivant en fin d'année"));
}

std::optional<FinDAnnee>& LAnnee::Temoin() {
    static std::optional<FinDAnnee> temoin;
    return temoin;
}

FinDAnnee LAnnee::Fin() {
    FinDAnnee f;
    f.soldesClos = soldesClos;
    f.soldesSuivants = Soldes(*Ouvrir(suivante));
    f.clos = Inventorier(*Ouvrir(base), base);
    f.suivante = Inventorier(*Ouvrir(suivante), suivante);
    return f;
}

TEST_F(LAnnee, TheSchoolsYearRunsThroughEveryProgramAndIsCarriedIntoTheNextBase) { Annee(); }

// The same year with one stop's workstation killed in the middle of its transaction: nothing of it
// stays (every table of the base as before, checked by its checksum), the retry completes the stop,
// and the year ends on the plain year's figures (which run first in the process).
class LAnneeEnPanne : public LAnnee, public ::testing::WithParamInterface<const char*> {};

TEST_P(LAnneeEnPanne, AStopKilledMidwayLeavesNothingAndTheRetryCompletesTheYear) {
    panne = QString::fromLatin1(GetParam());
    Annee();
}

INSTANTIATE_TEST_SUITE_P(Pannes, LAnneeEnPanne,
                         ::testing::Values(kPanneReception, kPanneValidation, kPanneReglement, kPanneJourneeRegie, kPanneChangement),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace qor::road::annee
