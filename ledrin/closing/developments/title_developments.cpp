/*
 * Lists the accounts of an establishment with function TVALP or TVALC and a debit balance, saves
 * the tickets that justify each balance, and prints the statement. lireComptes feeds both the
 * lists on screen and the choice of what is printed. CompteCourant must be set before lines are
 * loaded or saved, and the lines loaded go back to the save as its point of comparison. The EDITE
 * mark links the parts: a save or a lost agreement clears it, and Editer sets it once a print is
 * complete and the tickets still match the paper.
 */
#include "ledrin/closing/developments/title_developments.h"

#include <set>

#include <QFont>

#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "ledrin/closing/developments/field_values.h"
#include "ledrin/closing/developments/save_by_state.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"

namespace qor::ledrin::developments {

using namespace report;

namespace {
const QString kEtab = QStringLiteral("ETABLISSEMENT_ID");
// The condition refers to COMPTES_CG by the alias C, which a query using it must declare. EXISTS
// rather than a join keeps an account with both functions from coming out twice.
const QString kFonctionsTitres = QStringLiteral(
    "EXISTS (SELECT 1 FROM FONCTION_COMPTE F WHERE F.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID AND F.FONCTION_ID IN "
    "('TVALP', 'TVALC'))");
// Compares what the base stores. Montant is left out because it is derived, and Etat because it
// only tracks the entry in progress.
bool MemeTicket(const TOperationDevTitre& a, const TOperationDevTitre& b) {
    return a.LigneDeveloppementTitreId == b.LigneDeveloppementTitreId && a.Nature == b.Nature && a.Nombre == b.Nombre &&
           a.ValeurUnitaire == b.ValeurUnitaire;
}
}  // namespace

// A product by a whole number, so the decimals of the unit value are kept: 3 x 0.3333 = 0.9999.
Currency MontantTitre(int nombre, Currency valeurUnitaire) { return valeurUnitaire * static_cast<std::int64_t>(nombre); }

// Returns the number of the first message that applies, or 0 if the ticket is accepted. The nature
// comes first: a blank nature with a number of 0 gives 469, not 518.
int ControlerTicket(const QString& nature, int nombre) {
    if (nature.trimmed().isEmpty()) return 469;
    if (nombre <= 0) return 518;
    return 0;
}

TdmEtatDevSoldeCompteTitre::TdmEtatDevSoldeCompteTitre(TdmMain& dm, const SessionContext& contexte, int origine)
    : TdmPassationMod(dm, contexte), Origine(origine) {}

// One row per account, with its entries and its tickets summed in separate subqueries: joining
// both tables at once would count each entry once per ticket. LEFT JOIN keeps the accounts without
// a development, whose identifier then comes back NULL; JOIN, for the document list, drops them.
// An account without any entry is not read at all.
std::vector<CompteDevTitre> TdmEtatDevSoldeCompteTitre::lireComptes(bool document, std::int64_t seulCompte) {
    db::NamedValues v{{kEtab, contexte_.etablissementId}};
    QString sql = QStringLiteral(
                      "SELECT C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE, CAST(COALESCE((SELECT SUM(LE.DEBIT) FROM LIGNES_ECRITURES "
                      "LE WHERE LE.COMPTE_CG_ID = C.COMPTE_CG_ID), 0) AS DECIMAL(19,5)), CAST(COALESCE((SELECT "
                      "SUM(LE.CREDIT) FROM LIGNES_ECRITURES LE WHERE LE.COMPTE_CG_ID = C.COMPTE_CG_ID), 0) AS "
                      "DECIMAL(19,5)), CAST(COALESCE((SELECT SUM(L.VALEUR_UNITAIRE * L.NOMBRE) FROM "
                      "LIGNES_DEVELOPPEMENTS_TITRES L WHERE L.DEVELOPPEMENT_TITRE_ID = D.DEVELOPPEMENT_TITRE_ID), 0) AS "
                      "DECIMAL(19,5)), D.DEVELOPPEMENT_TITRE_ID, D.EDITE FROM COMPTES_CG C ") +
                  (document ? QStringLiteral("JOIN ") : QStringLiteral("LEFT JOIN ")) +
                  QStringLiteral("DEVELOPPEMENTS_TITRES D ON D.COMPTE_CG_ID = C.COMPTE_CG_ID WHERE C.ETABLISSEMENT_ID = "
                                 ":ETABLISSEMENT_ID AND ") +
                  kFonctionsTitres +
                  QStringLiteral(" AND EXISTS (SELECT 1 FROM LIGNES_ECRITURES LE WHERE LE.COMPTE_CG_ID = C.COMPTE_CG_ID) ");
    // 0, or any negative value, means all the accounts.
    if (seulCompte > 0) {
        sql += QStringLiteral("AND C.COMPTE_CG_ID = :COMPTE ");
        v.push_back({QStringLiteral("COMPTE"), seulCompte});
    }
    sql += QStringLiteral("ORDER BY C.NUMERO, C.COMPTE_CG_ID");
    std::vector<CompteDevTitre> r;
    auto q = db::OpenStatement(connexion(), sql, v);
    for (q->First(); !q->Eof(); q->Next()) {
        CompteDevTitre c;
        c.compteId = q->Fields(0).AsLargeInt();
        c.numero = Texte(q->Fields(1));
        c.libelle = TexteDroit(q->Fields(2));
        c.debit = Montant(q->Fields(3));
        c.credit = Montant(q->Fields(4));
        c.totalTitres = Montant(q->Fields(5));
        // Tells the accounts apart only under the LEFT JOIN; in the document list it is true for
        // each row.
        c.developpe = !q->Fields(6).IsNull();
        c.edite = Texte(q->Fields(7)) == QLatin1String("O");
        // Only a debit balance is developed by tickets.
        if (c.debit - c.credit <= Currency()) continue;
        r.push_back(c);
    }
    return r;
}

// Runs in a transaction because it writes as well as reads: the check comes before the reading,
// and a printed mark may be cleared on the way.
std::vector<CompteDevTitre> TdmEtatDevSoldeCompteTitre::SelectionnerComptes(OngletDevTitre onglet) {
    std::vector<CompteDevTitre> r;
    TransactionGuard tg(dm_);
    ControlerDeveloppementsTitres(contexte_.etablissementId);
    const bool document = onglet == OngletDevTitre::Document;
    for (CompteDevTitre& c : lireComptes(document)) {
        // Exact equality with the debit balance, without tolerance. An account with no ticket has
        // a total of 0 and so never agrees, since lireComptes returns only balances above 0.
        const bool concorde = c.totalTitres == c.debit - c.credit;
        // The field etat has two meanings. In the entry tab "Oui" says that the development is
        // still to be done; in the document tab it says that the statement has been printed.
        if (!document) {
            c.etat = concorde ? QString() : QStringLiteral("Oui");
        } else {
            // A development that no longer agrees leaves the document list and loses its printed
            // mark. If it agrees again later, it comes back as not printed, because the earlier
            // print no longer proves anything.
            if (!concorde) {
                if (c.edite) MajEditeDeveloppement(c.compteId, true, false);
                continue;
            }
            c.etat = c.edite ? QStringLiteral("Oui") : QString();
        }
        r.push_back(c);
    }
    tg.Commit();
    return r;
}

// Reads the lines of CompteCourant. With verrouiller the rows stay locked until the transaction
// ends, so it is meant for a caller that has opened one. The order by identifier matters: Editer
// compares this list with the printed one position by position.
std::vector<TOperationDevTitre> TdmEtatDevSoldeCompteTitre::ChargerOperations(bool verrouiller) {
    std::vector<TOperationDevTitre> r;
    auto q = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT L.LIGNE_DEVELOPPEMENT_TITRE_ID, L.NATURE, L.NOMBRE, L.VALEUR_UNITAIRE "
                                              "FROM LIGNES_DEVELOPPEMENTS_TITRES L JOIN DEVELOPPEMENTS_TITRES D ON "
                                              "D.DEVELOPPEMENT_TITRE_ID = L.DEVELOPPEMENT_TITRE_ID WHERE D.COMPTE_CG_ID = "
                                              ":C ORDER BY L.LIGNE_DEVELOPPEMENT_TITRE_ID") +
                                   (verrouiller ? QStringLiteral(" FOR UPDATE") : QString()),
                               {{QStringLiteral("C"), CompteCourant}});
    for (q->First(); !q->Eof(); q->Next()) {
        TOperationDevTitre o;
        o.LigneDeveloppementTitreId = q->Fields(0).AsLargeInt();
        o.Nature = TexteDroit(q->Fields(1));
        o.Nombre = q->Fields(2).AsInteger();
        o.ValeurUnitaire = Montant(q->Fields(3));
        // The amount is not stored, so it is worked out at each reading.
        o.Montant = MontantTitre(o.Nombre, o.ValeurUnitaire);
        // 3 is the mark of a line as read from the base; the entry screen changes it when the line
        // is modified or deleted.
        o.Etat = 3;
        r.push_back(o);
    }
    return r;
}

// Supplies the steps particular to tickets, while EnregistrerParEtat runs the save and compares
// lues with the table. The steps share dev by reference: preparer sets it and inserer reads it, so
// no line can be inserted before preparer has succeeded.
ResultatDevTitre TdmEtatDevSoldeCompteTitre::EnregistrerOperations(std::vector<TOperationDevTitre>& lignes,
                                                                   const std::vector<TOperationDevTitre>& lues) {
    std::int64_t dev = -1;
    EcritureParEtat<TOperationDevTitre> e;
    e.id = &TOperationDevTitre::LigneDeveloppementTitreId;
    // Locks the account's own row, which exists even when there is no ticket yet to lock, so two
    // saves on the same account wait for each other. An account that is missing or belongs to
    // another establishment gives 504.
    e.verrouiller = [&] {
        return db::Exists(connexion(),
                          QStringLiteral("SELECT 1 FROM COMPTES_CG WHERE COMPTE_CG_ID = :C AND ETABLISSEMENT_ID = "
                                         ":ETABLISSEMENT_ID FOR UPDATE"),
                          {{QStringLiteral("C"), CompteCourant}, {kEtab, contexte_.etablissementId}})
                   ? 0
                   : 504;
    };
    // The second reading locks the lines, so what has been compared cannot change before the end
    // of the transaction.
    e.relire = [&] { return ChargerOperations(true); };
    e.meme = MemeTicket;
    // Refuses the whole save unless the lines that remain add up to the balance. The total is
    // taken from the number and the unit value, not from Montant, which may be out of date after
    // an entry: 11 tickets at 3.50 count for 38.50 and give 510 against 42.
    e.preparer = [&](const std::vector<TOperationDevTitre>& aEcrire) {
        const auto m = SelectionnerMouvements(handover::TypeSelection::Compte, contexte_.etablissementId,
                                              QString::number(CompteCourant));
        // An account without movements has a nil balance, so a list whose lines are all deleted,
        // with a total of 0, is accepted.
        const Currency solde = m.empty() ? Currency() : handover::CalculerSolde(0, m.front().debit, m.front().credit);
        Currency total;
        for (const TOperationDevTitre& l : aEcrire)
            if (l.Etat != kLigneSupprimee) total += MontantTitre(l.Nombre, l.ValeurUnitaire);
        if (total != solde) return 510;
        // -1 means that the account has no development yet, so one is created, not printed. An
        // existing one is kept and loses its printed mark, since the paper no longer shows the
        // lines about to be written.
        dev = IdDeveloppement(CompteCourant, true);
        if (dev == -1) {
            dev = dm_.GetNewId();
            db::Run(connexion(),
                    QStringLiteral("INSERT INTO DEVELOPPEMENTS_TITRES (DEVELOPPEMENT_TITRE_ID, COMPTE_CG_ID, EDITE) VALUES "
                                   "(:D, :C, 'N')"),
                    {{QStringLiteral("D"), dev}, {QStringLiteral("C"), CompteCourant}});
        } else {
            MajEditeDeveloppement(CompteCourant, true, false);
        }
        return 0;
    };
    // Returns the new identifier to the caller. The nature is cut to 30 characters without a
    // message, here and in the update below.
    e.inserer = [&](const TOperationDevTitre& l) {
        const std::int64_t id = dm_.GetNewId();
        db::Run(connexion(),
                QStringLiteral("INSERT INTO LIGNES_DEVELOPPEMENTS_TITRES (LIGNE_DEVELOPPEMENT_TITRE_ID, "
                               "DEVELOPPEMENT_TITRE_ID, NATURE, NOMBRE, VALEUR_UNITAIRE) VALUES (:L, :D, :N, "
                               ":NB, :VU)"),
                {{QStringLiteral("L"), id},
                 {QStringLiteral("D"), dev},
                 {QStringLiteral("N"), l.Nature.left(30)},
                 {QStringLiteral("NB"), l.Nombre},
                 {QStringLiteral("VU"), l.ValeurUnitaire}});
        return id;
    };
    // The development stays when its lines are deleted.
    e.supprimer = [&](const TOperationDevTitre& l) {
        db::Run(connexion(),
                QStringLiteral("DELETE FROM LIGNES_DEVELOPPEMENTS_TITRES WHERE LIGNE_DEVELOPPEMENT_TITRE_ID = :L"),
                {{QStringLiteral("L"), l.LigneDeveloppementTitreId}});
    };
    e.modifier = [&](const TOperationDevTitre& l) {
        db::Run(connexion(),
                QStringLiteral("UPDATE LIGNES_DEVELOPPEMENTS_TITRES SET NATURE = :N, NOMBRE = :NB, "
                               "VALEUR_UNITAIRE = :VU WHERE LIGNE_DEVELOPPEMENT_TITRE_ID = :L"),
                {{QStringLiteral("N"), l.Nature.left(30)},
                 {QStringLiteral("NB"), l.Nombre},
                 {QStringLiteral("VU"), l.ValeurUnitaire},
                 {QStringLiteral("L"), l.LigneDeveloppementTitreId}});
    };
    // Brings the amount of the caller's lines into line with what was saved: after a change from
    // 12 to 11 tickets at 3.50, Montant goes from 42 to 38.50.
    e.apresEnregistrement = [](TOperationDevTitre& l) { l.Montant = MontantTitre(l.Nombre, l.ValeurUnitaire); };
    return EnregistrerParEtat<ResultatDevTitre>(dm_, lignes, lues, e);
}

// Only origin 0 uses the date recorded for the handover. The working date serves for the other
// origins, and also when there is no handover or its date is not valid.
QDate TdmEtatDevSoldeCompteTitre::DateEtat(int origine) {
    if (origine != 0) return contexte_.dateTravail;
    const auto p = SelectionnerInfoPassation(contexte_.etablissementId);
    if (!p || !p->dateDevCptTitres.isValid()) return contexte_.dateTravail;
    return p->dateDevCptTitres;
}

// The query on the lines knows nothing of balances, so the accounts allowed are first collected
// through lireComptes and the lines of the others are skipped. An account whose development has no
// line gives nothing to print.
std::vector<LigneEditionTitre> TdmEtatDevSoldeCompteTitre::SelectionnerEdition(bool seul) {
    std::set<std::int64_t> comptes;
    for (const CompteDevTitre& c : lireComptes(true, seul ? CompteCourant : 0)) comptes.insert(c.compteId);
    db::NamedValues v{{kEtab, contexte_.etablissementId}};
    QString sql = QStringLiteral(
                      "SELECT C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE, L.NATURE, L.NOMBRE, L.VALEUR_UNITAIRE FROM COMPTES_CG C "
                      "JOIN DEVELOPPEMENTS_TITRES D ON D.COMPTE_CG_ID = C.COMPTE_CG_ID JOIN LIGNES_DEVELOPPEMENTS_TITRES L "
                      "ON L.DEVELOPPEMENT_TITRE_ID = D.DEVELOPPEMENT_TITRE_ID WHERE C.ETABLISSEMENT_ID = "
                      ":ETABLISSEMENT_ID AND ") +
                  kFonctionsTitres;
    if (seul) {
        sql += QStringLiteral(" AND C.COMPTE_CG_ID = :COMPTE");
        v.push_back({QStringLiteral("COMPTE"), CompteCourant});
    }
    // Within an account the lines follow the order of ChargerOperations, which the comparison
    // after the print relies on.
    sql += QStringLiteral(" ORDER BY C.NUMERO, L.LIGNE_DEVELOPPEMENT_TITRE_ID");
    std::vector<LigneEditionTitre> r;
    auto q = db::OpenStatement(connexion(), sql, v);
    for (q->First(); !q->Eof(); q->Next()) {
        LigneEditionTitre l;
        l.compteId = q->Fields(0).AsLargeInt();
        if (!comptes.count(l.compteId)) continue;  // debit balances only, as the list
        l.numero = Texte(q->Fields(1));
        l.libelle = TexteDroit(q->Fields(2));
        l.nature = TexteDroit(q->Fields(3));
        l.nombre = q->Fields(4).AsInteger();
        l.valeurUnitaire = Montant(q->Fields(5));
        l.montant = MontantTitre(l.nombre, l.valeurUnitaire);
        r.push_back(l);
    }
    return r;
}

// Checks, prints, then marks as printed what is still true. Returns 509 when there is nothing to
// print. 0 covers both a completed print and a preview closed without printing, and imprime tells
// them apart.
int TdmEtatDevSoldeCompteTitre::Editer(bool seul, const TEntetePage& entete, const ledger::TApercu& apercu, bool* imprime) {
    if (imprime) *imprime = false;
    {
        // The check before the print, in its own transaction, as at each refresh of the list.
        TransactionGuard tg(dm_);
        ControlerDeveloppementsTitres(contexte_.etablissementId);
        tg.Commit();
    }
    // These lines are kept until the end: they are what the paper shows, and they are compared
    // with the base after the print.
    const auto lignes = SelectionnerEdition(seul);
    if (lignes.empty()) return 509;
    OptionsEtatTitre o;
    o.date = DateEtat(Origine);
    // The signature block, and the name read for it, belong to origin 1 only.
    o.signatures = Origine == 1;
    if (o.signatures)
        o.ordonnateur = db::ScalarString(connexion(),
                                         QStringLiteral("SELECT CHEF_ETABLISSEMENT FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID "
                                                        "= :ETABLISSEMENT_ID"),
                                         {{kEtab, contexte_.etablissementId}})
                            .trimmed();
    auto etat = CreerEtatDevTitres(lignes, o, entete);
    bool fait = false;
    // The signal is what tells a real print from a preview that was merely closed, so it is
    // connected before the preview opens.
    QObject::connect(etat.get(), &Report::printingCompleted, [&fait] { fait = true; });
    apercu(*etat);
    if (imprime) *imprime = fait;
    if (!fait) return 0;
    std::set<std::int64_t> comptes;
    for (const LigneEditionTitre& l : lignes) comptes.insert(l.compteId);
    // Opened only once the preview has returned, so no lock is held while the user reads the
    // statement. The price is that the data may have changed meanwhile, hence the comparison
    // below.
    TransactionGuard tg(dm_);
    for (std::int64_t c : comptes) {
        // ChargerOperations knows only CompteCourant, so each printed account takes its place for
        // one reading and the user's choice is put back straight after.
        const std::int64_t garde = CompteCourant;
        CompteCourant = c;
        // The answer is not used; the statement is run for its lock on the development, taken
        // before the lines are read again.
        db::Exists(connexion(), QStringLiteral("SELECT 1 FROM DEVELOPPEMENTS_TITRES WHERE COMPTE_CG_ID = :C FOR UPDATE"),
                   {{QStringLiteral("C"), c}});
        const auto maintenant = ChargerOperations(true);
        CompteCourant = garde;
        std::vector<LigneEditionTitre> avant;
        for (const LigneEditionTitre& l : lignes)
            if (l.compteId == c) avant.push_back(l);
        // The sizes are compared first, so the loop never runs past the end of maintenant. If
        // another user changed 12 tickets to 11 during the preview, the lists differ and the
        // account stays not printed.
        bool meme = avant.size() == maintenant.size();
        for (std::size_t i = 0; meme && i < avant.size(); ++i)
            meme = avant[i].nature == maintenant[i].Nature && avant[i].nombre == maintenant[i].Nombre &&
                   avant[i].valeurUnitaire == maintenant[i].ValeurUnitaire;
        // The tickets may be unchanged while a new entry has moved the balance, so the agreement
        // is tested again. The list is empty if the account no longer has a debit balance, and
        // front() is read only after that test.
        const auto relu = lireComptes(true, c);
        if (meme && !relu.empty() && relu.front().totalTitres == relu.front().debit - relu.front().credit)
            MajEditeDeveloppement(c, true, true);
    }
    tg.Commit();
    return 0;
}

namespace {
// The height of a line of text, used for every item of the statement.
constexpr double kLigne = 4.5;
// The usable width: a landscape sheet of 297 mm less two margins of 6.35 leaves 284.3. It has to
// follow any change to the margins set below.
constexpr double kLargeur = 284;
// Adds a text one line high, always aligned to the top, and returns it so that the caller can go
// on with setBold.
TextItem& texte(Band& b, const QString& t, double x, double y, double w, Qt::Alignment a = Qt::AlignLeft) {
    TextItem& i = b.addText(t, QRectF(x, y, w, kLigne));
    i.setAlignment(a | Qt::AlignTop);
    return i;
}
}  // namespace

std::unique_ptr<Report> CreerEtatDevTitres(const std::vector<LigneEditionTitre>& lignes, const OptionsEtatTitre& options,
                                           const TEntetePage& entete) {
    auto r = std::make_unique<Report>();
    r->pageSetup().orientation = Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r->setTitle(QStringLiteral("Aperçu avant impression du développement des comptes titres."));
    r->setDocumentName(QStringLiteral("Developpement solde comptes valeurs inactives"));
    r->setPrintDate(entete.dateTravail);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    // The column names are those used by the group, the sum and the fields below. The two amounts
    // travel as Currency values and not as text, so they can be added up and formatted by the
    // mask.
    auto source = std::make_unique<TableDataSource>(
        QStringList{"COMPTE", "NUMERO", "LIBELLE", "NATURE", "NOMBRE", "VALEUR_UNITAIRE", "MONTANT"});
    for (const LigneEditionTitre& l : lignes)
        source->addRow({QString::number(l.compteId), l.numero, l.libelle, l.nature, QString::number(l.nombre),
                        QVariant::fromValue(l.valeurUnitaire), QVariant::fromValue(l.montant)});
    r->setDataSource(std::move(source));
    // The mask of the page heading wins; the default one serves only when it is empty.
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    // The total starts again for each account. The name "compte" must be that of the group added
    // below, otherwise the sums of several accounts would run together.
    r->addSum(QStringLiteral("TOTAL"), QStringLiteral("MONTANT")).resetOnGroup(QStringLiteral("compte"));

    Band& e = r->addBand(BandKind::PageHeader);
    e.setHeight(11);
    texte(e, QStringLiteral("ETABLISSEMENT : ") + entete.Etablissement(), 0, 0, 180);
    texte(e, QStringLiteral("Exercice ") + QString::number(entete.exercice), 0, 5, 60);
    // The number fills the last 20 units of the width and its label the 20 before, both aligned to
    // the right, so they stay side by side.
    e.addSystem(SystemValue::PageNumber, QRectF(kLargeur - 20, 0, 20, kLigne)).setAlignment(Qt::AlignRight | Qt::AlignTop);
    texte(e, QStringLiteral("Page n°"), kLargeur - 40, 0, 20, Qt::AlignRight);

    // The break is on the identifier of the account, not on its printed number.
    Group& g = r->addGroup(QStringLiteral("compte"), QStringLiteral("COMPTE"));
    // Each account makes a statement of its own: a new page, headings repeated when it runs over,
    // and pages counted from 1. An account of two pages followed by one of a single page is
    // numbered 1, 2, 1.
    g.setNewPage(true);
    g.setReprintHeader(true);
    g.setResetPageNumbers(true);
    Band& h = g.header();
    texte(h, QStringLiteral("ETAT DE DEVELOPPEMENT DU SOLDE DU COMPTE"), 0, 0, kLargeur, Qt::AlignHCenter).setBold(true);
    // Computed at print time because the line joins two columns of the current account.
    h.addComputed(
         [](const RenderContext& c) -> ComputedValue {
             return c.text(QStringLiteral("NUMERO")) + QStringLiteral("   ") + c.text(QStringLiteral("LIBELLE"));
         },
         QRectF(0, 6, kLargeur, kLigne))
        .setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    texte(h, QStringLiteral("AU  ") + entete.Date(options.date), 0, 11, kLargeur, Qt::AlignHCenter);
    h.addLine(QLineF(0, 17, kLargeur, 17));
    texte(h, QStringLiteral("NATURE DES TICKETS ET"), 0, 18, 120, Qt::AlignHCenter).setBold(true);
    texte(h, QStringLiteral("NUMERO DES SERIES EN STOCK"), 0, 22.5, 120, Qt::AlignHCenter).setBold(true);
    texte(h, QStringLiteral("NOMBRE DE TICKETS"), 124, 18, 50, Qt::AlignHCenter).setBold(true);
    texte(h, QStringLiteral("EN STOCK"), 124, 22.5, 50, Qt::AlignHCenter).setBold(true);
    texte(h, QStringLiteral("VALEUR"), 178, 18, 50, Qt::AlignHCenter).setBold(true);
    texte(h, QStringLiteral("UNITAIRE"), 178, 22.5, 50, Qt::AlignHCenter).setBold(true);
    texte(h, QStringLiteral("MONTANT"), 232, 18, 52, Qt::AlignHCenter).setBold(true);
    h.addLine(QLineF(0, 28, kLargeur, 28));
    h.setHeight(29);

    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(kLigne);
    // The four columns take up the positions and widths of the headings above (0, 124, 178 and
    // 232); the last ends at 232 + 52 = 284, the full width. Headings, details and total have to
    // be moved together.
    d.addField(QStringLiteral("NATURE"), QRectF(0, 0, 120, kLigne));
    d.addField(QStringLiteral("NOMBRE"), QRectF(124, 0, 50, kLigne)).setAlignment(Qt::AlignRight | Qt::AlignTop);
    d.addField(QStringLiteral("VALEUR_UNITAIRE"), QRectF(178, 0, 50, kLigne), masque).setAlignment(Qt::AlignRight | Qt::AlignTop);
    d.addField(QStringLiteral("MONTANT"), QRectF(232, 0, 52, kLigne), masque).setAlignment(Qt::AlignRight | Qt::AlignTop);

    Band& f = g.footer();
    f.setHeight(7);
    f.addLine(QLineF(0, 0.5, kLargeur, 0.5));
    texte(f, QStringLiteral("TOTAL EGAL AU SOLDE DEBITEUR DU COMPTE"), 0, 1.5, 120).setBold(true);
    f.addField(QStringLiteral("NUMERO"), QRectF(124, 1.5, 50, kLigne)).setBold(true);
    // The total sits under the MONTANT column and uses the same mask, so its figures line up with
    // those of the lines.
    f.addVariable(QStringLiteral("TOTAL"), VariableView::Current, QRectF(232, 1.5, 52, kLigne), masque)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);

    // The band is created only when signatures are asked for, so otherwise no height is taken from
    // the lines. As a page footer it comes back on each page, not just at the end of an account.
    if (options.signatures) {
        Band& p = r->addBand(BandKind::PageFooter);
        p.setHeight(20);
        texte(p, QStringLiteral("Vu et Vérifié"), 10, 2, 90, Qt::AlignHCenter);
        texte(p, QStringLiteral("L'Ordonnateur"), 10, 7, 90, Qt::AlignHCenter);
        texte(p, options.ordonnateur, 10, 12, 90, Qt::AlignHCenter);
        texte(p, QStringLiteral("L'Agent comptable"), 190, 2, 90, Qt::AlignHCenter);
        texte(p, QStringLiteral("ou"), 190, 7, 90, Qt::AlignHCenter);
        texte(p, QStringLiteral("Le Régisseur"), 190, 12, 90, Qt::AlignHCenter);
    }
    return r;
}

}  // namespace qor::ledrin::developments
