/*
 * Moves supply orders placed ahead of the next year from one year's base to the next, in three
 * stages. Transferer writes them to a set of dBase files and marks them sent. Controler unpacks
 * the previous year's set, checks it and builds a Controle in memory, which Receptionner stores as
 * received copies. ValiderAttente later turns the valid copies into real orders and empties the
 * waiting tables. The lookup caches and the stock of drawn identifiers are members, cleared at the
 * start of the check or reception attempt that uses them. Each writing stage runs in one
 * transaction, the last two with retries on lock conflicts.
 */
#include "pilvo/supply_orders/anticipated_orders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <map>
#include <memory>

#include "framework/exceptions.h"
#include "framework/extraction_writer.h"
#include "framework/main_data_module.h"
#include "framework/receptions.h"
#include "framework/transaction_guard.h"
#include "framework/transfers.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_error.h"
#include "platform/dbf/dbf_table.h"
#include "platform/zip/zip_archive.h"
#include "pilvo/supply_orders/order_insert.h"
#include "pilvo/supply_orders/supply_orders.h"
#include "pilvo/shell/save_loop.h"

namespace qor::pilvo::supply_orders {

namespace {

// Whether the one APPRO zip of the folder holds the procurement file.
bool ZipAvecMarches(const QString& dossierTransfert, const QString& partie, int exercice) {
    // Controler calls this after a failed extraction, to tell a set that simply has no procurement
    // file from one that has it but lacks another file. The first file name that matches type,
    // establishment part and year settles the answer; later matches are not looked at.
    const QDir d(NormaliserDossierTransfert(dossierTransfert));
    for (const QString& f : d.entryList(QDir::Files))
        if (EstZipDuGenre(f, TypeTransfertAppro(), partie, exercice)) {
            try {
                const auto archive = zip::ZipArchive::Open(d.filePath(f), zip::ZipArchive::Mode::Read);
                for (const zip::ZipEntryInfo& e : archive->Entries())
                    if (e.name.compare(QLatin1String("FMARCHES.DBF"), Qt::CaseInsensitive) == 0) return true;
            } catch (const zip::ZipError&) {
                // An archive that cannot be opened or listed counts as having no procurement file.
                // Controler then tries the shorter list of files, and that second extraction
                // reports what is wrong.
                return false;
            }
            return false;
        }
    return false;
}

const QString kPrefixe = QStringLiteral("PILVO : ");
const QString kFtr = QStringLiteral("FTRAPPRO.DBF");
const QString kFappro = QStringLiteral("FAPPRO.DBF");
const QString kFlappro = QStringLiteral("FLAPPRO.DBF");
const QString kFib = QStringLiteral("FIBAPPRO.DBF");
const QString kFmarches = QStringLiteral("FMARCHES.DBF");
// Attempts Receptionner makes, each in its own transaction, before it tells the user to try later.
constexpr int kTentatives = 3;

// One field of a file of the set and how a value of the base fills it.
enum class Sorte { Texte, Entier, Montant, Date };
// Describes a field by position: entry i of a list of Colonne is filled from column i of the
// SELECT given to `ecrire`. Adding or moving a field means changing the list and the SELECT
// together, as nothing compares their names.
struct Colonne {
    const char* nom;
    char type;
    int longueur;
    int decimales;
    // Chooses the conversion in `ecrire`; `type` is only the dBase letter. The two have to agree,
    // for instance 'D' with Sorte::Date.
    Sorte sorte;
    std::int64_t siNul = 0;  // Entier: what a null id is written as
};
// Eleven characters without decimals: room for eleven digits, or ten and a minus sign. The second
// argument matters where the receiving side must tell "none" from a real id: a null DEST_ID leaves
// as -1, a null FOUR_ID as 0.
constexpr Colonne Id(const char* nom, std::int64_t siNul = 0) { return {nom, 'N', 11, 0, Sorte::Entier, siNul}; }
constexpr Colonne Texte(const char* nom, int longueur) { return {nom, 'C', longueur, 0, Sorte::Texte, 0}; }
constexpr Colonne Nombre(const char* nom) { return {nom, 'N', 20, 4, Sorte::Montant, 0}; }

// Writes one file of the set: the columns of the statement in the order of `colonnes`, one record per
// row, through the dBase layer (the file appears whole or not at all). Texts lose their trailing
// blanks and are cut to their field; the receiving base holds no longer values.
void ecrire(TdmMain& dm, const QString& dossier, const QString& fichier, const std::vector<Colonne>& colonnes,
            const QString& sql, const db::NamedValues& v) {
    // The table is built in memory and saved once at the end, so a query that fails halfway leaves
    // no file behind. A query without rows still gives a file with its fields and no records,
    // which the receiving side needs since it expects the file to be there.
    std::vector<dbf::DbfField> champs;
    for (const Colonne& c : colonnes) champs.push_back({QString::fromLatin1(c.nom), c.type, c.longueur, c.decimales});
    dbf::DbfTable table(champs, dbf::DbfLevel::DBase4);
    auto q = db::OpenStatement(dm.MyConnection(), sql, v);
    for (q->First(); !q->Eof(); q->Next()) {
        const int r = table.AppendRecord();
        for (int f = 0; f < static_cast<int>(colonnes.size()); ++f) {
            const Colonne& c = colonnes[static_cast<std::size_t>(f)];
            const db::Field& valeur = q->Fields(f);
            switch (c.sorte) {
                case Sorte::Texte: {
                    // Null and blank text both become an empty field, so the difference between
                    // them does not travel. Trailing blanks go before the cut to the field's
                    // length: leading blanks are kept and count towards that length.
                    QString t = valeur.IsNull() ? QString() : valeur.AsString();
                    while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
                    table.SetString(r, f, t.left(c.longueur));
                    break;
                }
                case Sorte::Entier:
                    table.SetInteger(r, f, valeur.IsNull() ? c.siNul : valeur.AsLargeInt());
                    break;
                case Sorte::Montant:
                    table.SetCurrency(r, f, valeur.IsNull() ? Currency() : valeur.AsCurrency());
                    break;
                case Sorte::Date:
                    // A null date stays null in the file, unlike ids and amounts, which get a
                    // number in its place. The reader turns it back into an invalid QDate, which
                    // later means that the edition date is unknown.
                    if (valeur.IsNull())
                        table.SetNull(r, f);
                    else
                        table.SetDate(r, f, valeur.AsDate());
                    break;
            }
        }
    }
    try {
        table.Save(QDir(dossier).filePath(fichier));
    } catch (const dbf::DbfError& e) {
        // The technical cause goes to the journal and the user gets the file's name. The exception
        // leaves EcrireFichiersTransfert at once, so Transferer rolls back and removes the files
        // already written.
        dm.Log('I', kPrefixe + QString::fromUtf8(e.what()), QStringLiteral("TdmApprovisionnement.CreerTable"));
        throw EDBRemonter(QStringLiteral("Création du fichier %1 impossible").arg(fichier));
    }
}

// The anticipated orders of the establishment, as every file selects them.
const QString kSelection = QStringLiteral(
    "FROM APPROVISIONNEMENTS a JOIN SERIES s ON s.SERIE_ID = a.SERIE_ID WHERE s.ETABLISSEMENT_ID = :ETAB AND "
    "a.ANTICIPE IN ('O', 'T')");

// Reads one file of the set by field number. `champ` turns a name into a number once, before the
// loop over the records, and the value readers accept -1 for a field the file lacks, answering as
// they do for a null: empty text, 0, zero amount or invalid date. Optional fields therefore need
// no test at the place of reading.
class Lecteur {
  public:
    Lecteur(const QString& chemin) : t_(dbf::DbfTable::Open(chemin)), nom_(QFileInfo(chemin).fileName()) {}
    dbf::DbfTable& t() { return *t_; }
    // With `obligatoire` true a missing field stops the whole check with a message naming field
    // and file. With false the caller gets -1 and may pass it on to the readers; Controler does so
    // for CSERV_ID.
    int champ(const char* nom, bool obligatoire = true) const {
        const int f = t_->FieldIndex(QString::fromLatin1(nom));
        if (f < 0 && obligatoire)
            throw EQorError(QStringLiteral("Le champ %1 est absent du fichier %2.").arg(QString::fromLatin1(nom), nom_));
        return f;
    }
    QString texte(int r, int f) const { return f < 0 || t_->IsNull(r, f) ? QString() : t_->AsString(r, f).trimmed(); }
    std::int64_t entier(int r, int f) const {
        // Goes through the text so that a number written with decimals is still read: "12.0" gives
        // 12. A double holds whole numbers exactly up to 2^53, far more than an eleven character
        // field can carry.
        return f < 0 || t_->IsNull(r, f) ? 0 : static_cast<std::int64_t>(std::llround(t_->AsString(r, f).trimmed().toDouble()));
    }
    Currency montant(int r, int f) const { return f < 0 || t_->IsNull(r, f) ? Currency() : t_->AsCurrency(r, f); }
    // A date written as a date, or as the day count since 30 December 1899.
    QDate date(int r, int f) const {
        if (f < 0 || t_->IsNull(r, f)) return QDate();
        // A field of type 'D' is read directly. Otherwise the text is a day count whose fraction,
        // the time of day, is dropped: "2.75" becomes 2, and two days after 30 December 1899 is 1
        // January 1900.
        if (t_->Field(f).type == 'D') return t_->AsDate(r, f);
        const QString s = t_->AsString(r, f).trimmed();
        if (s.isEmpty()) return QDate();
        return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(s.toDouble())));
    }

  private:
    std::unique_ptr<dbf::DbfTable> t_;
    QString nom_;
};

// The anticipated orders' set, each field typed and sized after the sending base's column: every
// row of the establishment and the year before, every number readable, amounts exact to the year's
// decimals, texts without control characters.
std::vector<FichierJeu> jeuAppro() {
    // The '?' and the zero sizes are not the layout itself: type and length are left to be settled
    // from the base's column. Establishment, year and amount fields carry a usage of their own,
    // the others are plain values.
    const auto V = [](const char* nom, UsageChamp u = UsageChamp::Valeur) {
        return ChampJeu{QString::fromLatin1(nom), '?', 0, 0, u, {}, {}};
    };
    // CSERV_ID and the procurement file are not described here. Controler reads the first as
    // optional and checks the second by its presence alone, so a set without them can still be
    // received.
    return {{kFtr, {V("ETABLIS", UsageChamp::Etablissement), V("EXERCICE", UsageChamp::Exercice)}},
            {kFappro,
             {V("APPRO_ID"), V("SERIE_ID"), V("NUMERO"), V("FOUR_ID"), V("DEST_ID"), V("MESS_ID"), V("PTLIVR_ID"),
              V("BON"), V("ESTIME"), V("EMPORTE"), V("PAYE"), V("REFERENCE"), V("DATEDIT"), V("CONFIRME"),
              V("MARCHE")}},
            {kFlappro,
             {V("APPRO_ID"), V("ART_ID"), V("LIBELLE"), V("REFERENCE"), V("UNITE"), V("OBSERV"), V("QUANTITE"),
              V("REMISE"), V("PRIXUNIT"), V("TX_TVA"), V("MONTANT", UsageChamp::Montant),
              V("MONTANTHT", UsageChamp::Montant), V("MONTANTTVA", UsageChamp::Montant), V("PRIXUTTC"),
              V("PRIXUREM")}},
            {kFib, {V("APPRO_ID"), V("SERVICE"), V("DOMAINE"), V("ACTIVITE"), V("MONTANT", UsageChamp::Montant)}}};
}

// The set carries no total: each order once, each article line and each budget line belongs to an
// order of the set (an order may come without either).
const CoherenceJeu& coherenceAppro() {
    // Both links go through APPRO_ID, which is also the key that must be unique among the orders.
    // Controler relies on this when it indexes the orders by that id: a duplicate would attach the
    // lines to the last order read.
    const QStringList cle{QStringLiteral("APPRO_ID")};
    static const CoherenceJeu c{
        {}, {{kFappro, cle, kFlappro, cle, true, false}, {kFappro, cle, kFib, cle, true, false}}, {{kFappro, cle}}};
    return c;
}

}  // namespace

// The type is part of what identifies the zip, together with establishment and year.
// ZipAvecMarches and both extractions ask for it here so that they look for the same archive.
QString TypeTransfertAppro() { return QStringLiteral("APPRO"); }

// The first four files make a complete set; the procurement file is added on request. Transferer
// asks for the longer list to clean up, Controler tries the longer one, then the shorter one.
QStringList FichiersAppro(bool avecMarches) {
    QStringList f{kFtr, kFappro, kFlappro, kFib};
    if (avecMarches) f << kFmarches;
    return f;
}

TdmApprovisionnementsAnticipes::TdmApprovisionnementsAnticipes(TdmMain& dm, const SessionContext& session)
    : dm_(dm), session_(session) {}

TdmApprovisionnementsAnticipes::~TdmApprovisionnementsAnticipes() = default;

// Gives the label to show for an id found in a received order. An id of zero or less means nothing
// was chosen and gives an empty text; a positive id whose row is gone, or whose label is empty,
// gives `inconnu`. The reader can thus tell "none" from "no longer there".
QString TdmApprovisionnementsAnticipes::LibelleRecu(ParametreRecu quoi, std::int64_t id, const QString& inconnu) {
    if (id <= 0) return QString();
    const char* sql = "SELECT CODE FROM SERIES WHERE SERIE_ID = :ID";
    switch (quoi) {
        case ParametreRecu::Serie: break;
        case ParametreRecu::Fournisseur: sql = "SELECT RAISON_SOCIALE FROM FOURNISSEURS WHERE FOURNISSEUR_ID = :ID"; break;
        case ParametreRecu::Destinataire: sql = "SELECT LIBELLE FROM DESTINATAIRES WHERE DESTINATAIRE_ID = :ID"; break;
        case ParametreRecu::PointLivraison:
            sql = "SELECT LIBELLE FROM POINTS_LIVRAISON WHERE POINT_LIVRAISON_ID = :ID";
            break;
        case ParametreRecu::Message: sql = "SELECT LIBELLE FROM MESSAGES WHERE MESSAGE_ID = :ID"; break;
        case ParametreRecu::Article: sql = "SELECT LIBELLE FROM ARTICLES WHERE ARTICLE_ID = :ID"; break;
    }
    const QString t = db::ScalarString(dm_.MyConnection(), QString::fromLatin1(sql),
                                       {{QStringLiteral("ID"), static_cast<long long>(id)}});
    return t.isEmpty() ? inconnu : t;
}

// True when the establishment's EPCP column holds "O", whatever its case or surrounding blanks. A
// sending year uses it to decide whether to write the procurement file, a receiving year whether
// to keep an order's market flag.
bool TdmApprovisionnementsAnticipes::SuitCommandePublique() {
    return db::ScalarString(dm_.MyConnection(),
                            QStringLiteral("SELECT EPCP FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETAB"),
                            {{QStringLiteral("ETAB"), session_.etablissementId}})
               .trimmed()
               .toUpper() == QLatin1String("O");
}

// Must run inside an open transaction: the row locks taken by the first statement last until it
// ends, and they keep the files consistent with one another and with the final update. Transferer
// opens it and commits after the last step.
void TdmApprovisionnementsAnticipes::EcrireFichiersTransfert(const QString& dossier) {
    const db::NamedValues e{{QStringLiteral("ETAB"), session_.etablissementId}};
    // The orders sent are read under lock: an order entered meanwhile waits for the next set.
    db::OpenStatement(dm_.MyConnection(), QStringLiteral("SELECT a.APPROVISIONNEMENT_ID ") + kSelection + QStringLiteral(" FOR UPDATE"),
                      e);
    // A single record naming the year and the establishment, selected from the parameters without
    // a table. Controler reads it to refuse a set meant for another establishment or another year.
    ecrire(dm_, dossier, kFtr, {{"EXERCICE", 'N', 4, 0, Sorte::Entier}, Texte("ETABLIS", 8)},
           QStringLiteral("SELECT CAST(:EX AS SIGNED), CAST(:ETAB AS CHAR(8))"),
           {{QStringLiteral("EX"), session_.anneeExercice}, {QStringLiteral("ETAB"), session_.etablissementId}});
    // Ids are sent as they stand, not as codes, so the receiving base has to know the same series,
    // suppliers, recipients and so on. `verifier` looks them up there and names the first one it
    // does not find.
    ecrire(dm_, dossier, kFappro,
           {Id("APPRO_ID"), Texte("BON", 1), Texte("CONFIRME", 1), {"DATEDIT", 'D', 8, 0, Sorte::Date},
            Id("DEST_ID", -1), Texte("EMPORTE", 1), Texte("ESTIME", 1), Id("FOUR_ID"), Id("MESS_ID", -1),
            Texte("NUMERO", 6), Texte("PAYE", 1), Id("PTLIVR_ID", -1), Texte("REFERENCE", 60), Id("SERIE_ID"),
            Texte("MARCHE", 1), Id("CSERV_ID", 0)},
           QStringLiteral("SELECT a.APPROVISIONNEMENT_ID, a.BON, a.CONFIRME, a.DATE_EDITION, a.DESTINATAIRE_ID, "
                          "a.EMPORTE, a.ESTIME, a.FOURNISSEUR_ID, a.MESSAGE_ID, a.NUMERO, a.PAYE, a.POINT_LIVRAISON_ID, "
                          "a.REFERENCE, a.SERIE_ID, a.MARCHE, a.CODESERVICE_ID ") +
               kSelection + QStringLiteral(" ORDER BY a.APPROVISIONNEMENT_ID"),
           e);
    // Sorted by order, then by line id. The reader keeps the file's order, the reception gives
    // identifiers in that same sequence and the validation sorts by them, so the lines of an order
    // stay as they were entered.
    ecrire(dm_, dossier, kFlappro,
           {Id("APPRO_ID"), Id("ART_ID", -1), Texte("LIBELLE", 30), Nombre("MONTANT"), Nombre("MONTANTHT"),
            Nombre("MONTANTTVA"), Texte("OBSERV", 40), Nombre("PRIXUNIT"), Nombre("PRIXUREM"), Nombre("PRIXUTTC"),
            Nombre("QUANTITE"), Texte("REFERENCE", 15), Nombre("REMISE"), Nombre("TX_TVA"), Texte("UNITE", 30)},
           QStringLiteral("SELECT l.APPROVISIONNEMENT_ID, l.ARTICLE_ID, l.LIBELLE, l.MONTANT, l.MONTANT_HT, "
                          "l.MONTANT_TVA, l.OBSERVATION, l.PRIX_UNITAIRE, l.PRIX_UNITAIRE_REMISE, l.PRIX_UNITAIRE_TTC, "
                          "l.QUANTITE, l.REFERENCE, l.REMISE, l.TAUX_TVA, l.UNITE "
                          "FROM APPROVISIONNEMENTS_ARTICLES l JOIN APPROVISIONNEMENTS a ON a.APPROVISIONNEMENT_ID = "
                          "l.APPROVISIONNEMENT_ID JOIN SERIES s ON s.SERIE_ID = a.SERIE_ID WHERE s.ETABLISSEMENT_ID = "
                          ":ETAB AND a.ANTICIPE IN ('O', 'T') ORDER BY l.APPROVISIONNEMENT_ID, "
                          "l.APPROVISIONNEMENT_ARTICLE_ID"),
           e);
    // A budget line travels by its service, domain and activity codes, and the receiving year
    // searches its own lines for them. Domain and activity come through LEFT JOIN: a line without
    // one of them is still sent, with an empty code.
    ecrire(dm_, dossier, kFib,
           {Id("APPRO_ID"), Texte("SERVICE", 6), Texte("DOMAINE", 6), Texte("ACTIVITE", 10), Nombre("MONTANT")},
           QStringLiteral("SELECT i.APPROVISIONNEMENT_ID, sr.CODE, d.CODE, ac.CODE, i.MONTANT "
                          "FROM APPROV_IMPUTATIONS i JOIN APPROVISIONNEMENTS a ON a.APPROVISIONNEMENT_ID = "
                          "i.APPROVISIONNEMENT_ID JOIN SERIES s ON s.SERIE_ID = a.SERIE_ID "
                          "JOIN IMPUTATIONS im ON im.IMPUTATION_ID = i.IMPUTATION_ID "
                          "JOIN SERVICES sv ON sv.SERVICE_ID = im.SERVICE_ID "
                          "JOIN SERVICES_REFERENCES sr ON sr.SERVICE_REFERENCE_ID = sv.SERVICE_REFERENCE_ID "
                          "LEFT JOIN DOMAINES d ON d.DOMAINE_ID = im.DOMAINE_ID "
                          "LEFT JOIN ACTIVITES ac ON ac.ACTIVITE_ID = im.ACTIVITE_ID "
                          "WHERE s.ETABLISSEMENT_ID = :ETAB AND a.ANTICIPE IN ('O', 'T') "
                          "ORDER BY i.APPROVISIONNEMENT_ID, i.APPRO_IMPUTATION_ID"),
           e);
    // The heading travels by its code: the next year's base numbers its headings afresh.
    if (SuitCommandePublique())
        ecrire(dm_, dossier, kFmarches,
               {Id("APPRO_ID"), Texte("EPCP", 1), Nombre("MONTANT"), Texte("RUBRIQUE", 8), Id("PROC_ID")},
               QStringLiteral("SELECT m.APPROVISIONNEMENT_ID, m.EPCP, m.MONTANT, r.CODE, n.PROCEDURE_ACHAT_ID "
                              "FROM APPROV_SUR_MARCHE m JOIN APPROVISIONNEMENTS a ON a.APPROVISIONNEMENT_ID = "
                              "m.APPROVISIONNEMENT_ID JOIN SERIES s ON s.SERIE_ID = a.SERIE_ID "
                              "LEFT JOIN NOMENCLATURES_MARCHES n ON n.NOMENCLATURE_MARCHE_ID = m.NOMENCLATURE_MARCHE_ID "
                              "LEFT JOIN RUBRIQUES_MARCHES r ON r.RUBRIQUE_MARCHE_ID = n.RUBRIQUE_MARCHE_ID "
                              "WHERE s.ETABLISSEMENT_ID = :ETAB AND a.ANTICIPE IN ('O', 'T') "
                              "ORDER BY m.APPROVISIONNEMENT_ID, m.NOMENCLATURE_MARCHE_ID"),
               e);
    // Comes last, once the files are written, so an earlier failure leaves no order marked. Orders
    // already at 'T' are selected too, which makes a second transfer a full one: with two orders
    // at 'O' and one at 'T', three are sent, all three end at 'T', and a new run sends the same
    // three again.
    try {
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE APPROVISIONNEMENTS a JOIN SERIES s ON s.SERIE_ID = a.SERIE_ID SET a.ANTICIPE = "
                               "'T' WHERE s.ETABLISSEMENT_ID = :ETAB AND a.ANTICIPE = 'O'"),
                e);
    } catch (const db::DbError&) {
        throw EQorError(QStringLiteral("Mise à jour des approvisionnements transférés impossible"));
    }
}

// Returns 0 when the files are written and the orders marked, -1 when nothing was kept. Errors
// derived from std::exception are journalled here and not passed on, so the caller has to test the
// result.
int TdmApprovisionnementsAnticipes::Transferer(const QString& dossier) {
    try {
        // Declared inside the try so that it is destroyed, and the transaction rolled back, before
        // the handler below runs. The files are outside the transaction and have to be removed by
        // hand.
        TransactionGuard garde(dm_);
        EcrireFichiersTransfert(dossier);
        garde.Commit();
        return 0;
    } catch (const std::exception& e) {
        dm_.Log('E', kPrefixe + QString::fromUtf8(e.what()), QStringLiteral("(TfrmTransfertAppro.EffectuerTRansfert"));
        // The list includes the procurement file even if it was not written: QFile::remove just
        // returns false for a file that is not there.
        for (const QString& f : FichiersAppro(true)) QFile::remove(QDir(dossier).filePath(f));
        return -1;
    }
}

// Finds the budget line of this establishment that bears the three codes and has no account
// (COMPTE_ID null). Should several match, the smallest id wins, so repeated calls agree. Gives -1
// when there is none, which callers test with `< 0` or `>= 0`.
std::int64_t TdmApprovisionnementsAnticipes::GetImputationId(const QString& service, const QString& domaine,
                                                              const QString& activite) {
    return db::ScalarInteger(
        dm_.MyConnection(),
        QStringLiteral("SELECT im.IMPUTATION_ID FROM IMPUTATIONS im JOIN SERVICES sv ON sv.SERVICE_ID = im.SERVICE_ID "
                       "JOIN SERVICES_REFERENCES sr ON sr.SERVICE_REFERENCE_ID = sv.SERVICE_REFERENCE_ID "
                       "JOIN DOMAINES d ON d.DOMAINE_ID = im.DOMAINE_ID JOIN ACTIVITES ac ON ac.ACTIVITE_ID = "
                       "im.ACTIVITE_ID WHERE sr.ETABLISSEMENT_ID = :ETAB AND sr.CODE = :S AND d.CODE = :D AND "
                       "ac.CODE = :A AND im.COMPTE_ID IS NULL ORDER BY im.IMPUTATION_ID LIMIT 1"),
        {{QStringLiteral("ETAB"), session_.etablissementId},
         {QStringLiteral("S"), service},
         {QStringLiteral("D"), domaine},
         {QStringLiteral("A"), activite}},
        -1);
}

// Stores the header of one received order and gives its new id, or -1 when its series has no
// number left. `valide` is false when `verifier` found something missing: the order is stored all
// the same, marked "N". Lines and budget lines are the caller's work, since they need the id given
// here.
std::int64_t TdmApprovisionnementsAnticipes::AjouterApprovisionnementRecep(const TApproRecu& a, bool valide) {
    const auto oui = [](const QString& x) { return x == QLatin1String("O"); };
    TApprovisionnement t;
    t.serie = QString::number(a.serieId);
    t.recu = true;  // ANTICIPE "R"
    t.bon = oui(a.bon);
    t.estime = oui(a.estime);
    t.emporte = oui(a.emporte);
    t.paye = oui(a.paye);
    t.reference = a.reference;
    t.fournisseur = a.fourId;
    t.pointLivraison = QString::number(a.ptLivrId);
    t.message = QString::number(a.messId);
    t.destinataire = QString::number(a.destId);
    t.codeService = QString::number(a.cservId);  // 0: none
    t.modele = false;
    // The market flag stays only where this exercise follows public procurement; the split itself
    // is not part of the set's orders.
    t.marche = oui(a.marche) && commandePublique() ? QStringLiteral("O") : QStringLiteral("N");
    // An invalid date is how the reader renders an empty field, so it is passed as "edition date
    // not known" and not as a date.
    t.editionConnue = a.datedit.isValid();
    t.dateEdition = a.datedit;
    t.confirme = a.confirme.left(1);
    t.valide = valide ? QStringLiteral("O") : QStringLiteral("N");
    // Outside a reception the order module picks number and id itself. The counters used below
    // belong to one run of `recevoir` and mean nothing once it is over.
    if (!enReception_) return InsererApprovisionnement(dm_, session_, t, true);
    // The series' first order of the reception reads its number under the series' lock; the next
    // ones follow it, the lock holding the series until the commit.
    auto suivant = numeros_.find(a.serieId);
    if (suivant == numeros_.end()) {
        const QString premier = NumeroSuivantSerie(dm_.MyConnection(), t.serie, false, true);
        // "-1" says the series is full and is kept as 1000, one above the last number allowed.
        // Later orders of the series are then refused from the map, without asking the base again.
        suivant = numeros_.emplace(a.serieId, premier == QLatin1String("-1") ? 1000 : premier.toInt()).first;
    }
    // Numbers stop at 999. If the first free one is 998, the first order takes 998, the second
    // 999, the counter reaches 1000 and the third order gets -1.
    if (suivant->second > 999) return -1;
    const std::int64_t id =
        InsererApprovisionnement(dm_, session_, t, true, QString::number(suivant->second), identifiant());
    // Moves on only after the insert has returned, so an exception does not use up the number in
    // the map.
    ++suivant->second;
    return id;
}

// Asks the base once per reception and keeps the answer: -1 for not yet read, 0 for no, 1 for yes.
// Without a reception under way it reads afresh, as nothing would reset the kept value.
bool TdmApprovisionnementsAnticipes::commandePublique() {
    if (!enReception_) return SuitCommandePublique();
    if (commandePublique_ < 0) commandePublique_ = SuitCommandePublique() ? 1 : 0;
    return commandePublique_ == 1;
}

std::int64_t TdmApprovisionnementsAnticipes::imputation(const QString& service, const QString& domaine,
                                                        const QString& activite) {
    // The separator keeps different triples apart: without it the codes "1" and "23" would share a
    // key with "12" and "3".
    const QString cle = service + QLatin1Char('|') + domaine + QLatin1Char('|') + activite;
    const auto trouve = imputations_.find(cle);
    if (trouve != imputations_.end()) return trouve->second;
    // An absent budget line is remembered too, as -1, so the orders that name it do not repeat the
    // search.
    return imputations_[cle] = GetImputationId(service, domaine, activite);
}

// Fills the stock that `identifiant` hands out, dropping what a previous attempt left. For a
// reception of hundreds of lines this replaces as many separate statements by one per thousand.
void TdmApprovisionnementsAnticipes::tirerIdentifiants(std::size_t nombre) {
    identifiants_.clear();
    prochainIdentifiant_ = 0;
    if (nombre == 0) return;
    db::Connection& cx = dm_.MyConnection();
    // The rows of one multi-row insert take consecutive values of the counter, the first one given
    // by LAST_INSERT_ID(), unless the server interleaves the values of concurrent inserts (lock
    // mode 2): then they are drawn one at a time.
    const bool consecutifs = db::ScalarInteger(cx, QStringLiteral("SELECT @@innodb_autoinc_lock_mode"), {}) != 2;
    identifiants_.reserve(nombre);
    constexpr std::size_t kParBloc = 1000;
    while (identifiants_.size() < nombre) {
        if (!consecutifs) {
            // One value at a time from the module's own counter, which does not depend on how
            // concurrent inserts are interleaved. Slower, but two users can then draw together
            // without sharing a value.
            identifiants_.push_back(dm_.GetNewId());
            continue;
        }
        // The last block takes what remains: 2500 identifiers are drawn as 1000, 1000 and 500.
        const std::size_t bloc = std::min(kParBloc, nombre - identifiants_.size());
        QStringList lignes;
        for (std::size_t i = 0; i < bloc; ++i) lignes << QStringLiteral("(NULL)");
        db::Run(cx, QStringLiteral("INSERT INTO gen_identifiant (ID) VALUES ") + lignes.join(QStringLiteral(", ")), {});
        // Has to follow the insert directly on the same connection, since LAST_INSERT_ID() answers
        // for the connection's latest insert. If it gives 5001 for a block of three, the stock
        // receives 5001, 5002 and 5003.
        const std::int64_t premier = db::ScalarInteger(cx, QStringLiteral("SELECT LAST_INSERT_ID()"), {});
        for (std::size_t i = 0; i < bloc; ++i) identifiants_.push_back(premier + static_cast<std::int64_t>(i));
    }
}

// Takes the next identifier of the stock, or a single new one when it is exhausted. A wrong count
// in `recevoir` therefore costs time, not correctness.
std::int64_t TdmApprovisionnementsAnticipes::identifiant() {
    if (prochainIdentifiant_ < identifiants_.size()) return identifiants_[prochainIdentifiant_++];
    return dm_.GetNewId();
}

// Looks for the first thing this base lacks for the order and writes its name in `a.manque`; an
// empty `manque` means the order can be validated. It stops at the first finding, so the user
// learns one cause per order. Both the check and the reception call it, each starting from an
// empty `existences_`.
void TdmApprovisionnementsAnticipes::verifier(TApproRecu& a) {
    db::Connection& cx = dm_.MyConnection();
    const auto existe = [&](const char* sql, std::int64_t id) {
        const QString texte = QString::fromLatin1(sql);
        // The key holds the whole SQL text and the id, so series 12 and supplier 12 do not answer
        // for each other. Absence is kept as well as presence, and many orders sharing a supplier
        // cost one query.
        const QString cle = texte + QLatin1Char('#') + QString::number(id);
        const auto connu = existences_.find(cle);
        if (connu != existences_.end()) return connu->second;
        db::NamedValues v{{QStringLiteral("ID"), static_cast<long long>(id)}};
        if (texte.contains(QLatin1String(":ETAB"))) v.push_back({QStringLiteral("ETAB"), session_.etablissementId});
        const bool present = db::Exists(cx, texte, v);
        existences_[cle] = present;
        return present;
    };
    a.manque.clear();
    // Both results are reset first because the reception verifies an order that already carries
    // the outcome of the earlier check.
    a.imputationRefusee = -1;
    // Series, supplier and recipient are looked up whatever their id, so zero or -1 is reported as
    // missing. Message, delivery point and service code are optional and checked only above zero.
    if (!existe("SELECT 1 FROM SERIES WHERE SERIE_ID = :ID AND ETABLISSEMENT_ID = :ETAB", a.serieId))
        a.manque = QStringLiteral("Série");
    else if (!existe("SELECT 1 FROM FOURNISSEURS WHERE FOURNISSEUR_ID = :ID", a.fourId))
        a.manque = QStringLiteral("Fournisseur");
    else if (!existe("SELECT 1 FROM DESTINATAIRES WHERE DESTINATAIRE_ID = :ID", a.destId))
        a.manque = QStringLiteral("Destinataire");
    else if (a.messId > 0 && !existe("SELECT 1 FROM MESSAGES WHERE MESSAGE_ID = :ID", a.messId))
        a.manque = QStringLiteral("Message");
    else if (a.ptLivrId > 0 && !existe("SELECT 1 FROM POINTS_LIVRAISON WHERE POINT_LIVRAISON_ID = :ID", a.ptLivrId))
        a.manque = QStringLiteral("Point de livraison");
    else if (a.cservId > 0 && !existe("SELECT 1 FROM CODES_SERVICES WHERE CODE_SERVICE_ID = :ID", a.cservId))
        a.manque = QStringLiteral("Code service");
    if (!a.manque.isEmpty()) return;
    // Lines without a catalogue article (id zero or less) are accepted on their label alone.
    for (const TLigneApproRecue& l : a.lignes)
        if (l.artId > 0 && !existe("SELECT 1 FROM ARTICLES WHERE ARTICLE_ID = :ID", l.artId)) {
            a.manque = QStringLiteral("Article");
            return;
        }
    for (const TImputationApproRecue& i : a.imputations) {
        // The answer depends on the series and on the service, so both are in the key. The
        // "autorise#" and "imputation#" prefixes keep these entries apart from those keyed by SQL
        // text in the same map.
        const QString cleAutorise = QStringLiteral("autorise#%1#").arg(a.serieId) + i.service;
        auto dejaVu = existences_.find(cleAutorise);
        const bool autorise = dejaVu != existences_.end() ? dejaVu->second : (existences_[cleAutorise] = db::Exists(
            cx,
            QStringLiteral("SELECT 1 FROM AUTORISE_LES_SERVICES x JOIN SERVICES sv ON sv.SERVICE_ID = x.SERVICE_ID "
                           "JOIN SERVICES_REFERENCES sr ON sr.SERVICE_REFERENCE_ID = sv.SERVICE_REFERENCE_ID "
                           "WHERE x.SERIE_ID = :S AND sr.CODE = :C AND sr.ETABLISSEMENT_ID = :ETAB"),
            {{QStringLiteral("S"), a.serieId}, {QStringLiteral("C"), i.service}, {QStringLiteral("ETAB"), session_.etablissementId}}));
        if (!autorise) {
            a.manque = QStringLiteral("Service non autorisé");
            // Position of the refused budget line in the order, from 0: the third one gives 2. The
            // subtraction works because `i` is a reference into the vector; with a copy it would
            // have no meaning.
            a.imputationRefusee = static_cast<int>(&i - a.imputations.data());
            return;
        }
        // Comes after the service's authorisation, so a line that fails on both counts is reported
        // as not authorised.
        const QString cleImputation = QStringLiteral("imputation#") + i.service + QLatin1Char('/') + i.domaine +
                                      QLatin1Char('/') + i.activite;
        dejaVu = existences_.find(cleImputation);
        const bool imputation = dejaVu != existences_.end()
                                    ? dejaVu->second
                                    : (existences_[cleImputation] = GetImputationId(i.service, i.domaine, i.activite) >= 0);
        if (!imputation) {
            a.manque = QStringLiteral("Imputation inconnue");
            a.imputationRefusee = static_cast<int>(&i - a.imputations.data());
            return;
        }
    }
}

// Reads the transfer without storing an order. A non-empty `refus` means the set cannot be
// received and explains why to the user; otherwise `appros` holds the orders with their lines, and
// those with something missing carry it in `manque` without blocking the others.
TdmApprovisionnementsAnticipes::Controle TdmApprovisionnementsAnticipes::Controler(TdmReceptions& receptions,
                                                                                   const QString& dossierTransfert,
                                                                                   const QString& dossierTravail) {
    Controle c;
    existences_.clear();
    if (dossierTransfert.trimmed().isEmpty()) {
        c.refus = QStringLiteral("Renseignez le dossier de transfert");
        return c;
    }
    const QString partie = PartieEtablissementTransfert(session_.etablissementId);
    bool complet = true;
    try {
        // The set of the previous exercise, with or without its procurement file.
        try {
            // The longer list is tried first. If it is incomplete, either the sending year wrote
            // no procurement file, which is allowed, or a required file is missing; ZipAvecMarches
            // decides which before the second extraction.
            receptions.DezipTransfert(dossierTravail, dossierTransfert, TypeTransfertAppro(), partie,
                                      session_.anneeExercice - 1, FichiersAppro(true));
            c.marchesPresent = true;
        } catch (const ETransfertIncomplet&) {
            // A set with its procurement file lacks another one.
            if (ZipAvecMarches(dossierTransfert, partie, session_.anneeExercice - 1)) throw;
            receptions.DezipTransfert(dossierTravail, dossierTransfert, TypeTransfertAppro(), partie,
                                      session_.anneeExercice - 1, FichiersAppro(false));
        }
    } catch (const ETransfertIncomplet&) {
        complet = false;
    } catch (const EQorError& e) {
        c.refus = e.Message();
        return c;
    }
    // The extraction may end without an exception, yet the four required files are still looked
    // for on disk before they are opened.
    if (!complet || !TdmTransferts::FichiersPresents(dossierTravail, FichiersAppro(false))) {
        dm_.Log('W', QStringLiteral("PILVO : Réception des Appro anticipés: ftrappro.dbf, fappro.dbf, flappro.dbf ou "
                                    "fibappro.dbf ne sont pas présents dans le fichier de transfert."),
                QStringLiteral("TfrmAssistRecepApproAnt.IsFichiersReceptionTrouves"));
        c.refus = QStringLiteral("Transfert incomplet, Consultez le journal de l'application.");
        return c;
    }
    const QDir d(dossierTravail);
    try {
        // Every value readable and laid out as it should before the set says whose it is.
        AttenduJeu attendu = AttenduJeu::DuContexte(session_);
        // The set was written by the year before, so its year field is compared with the session's
        // year less one.
        attendu.exercice = session_.anneeExercice - 1;
        // The first pass leaves ownership aside. A set of another establishment or year then gets
        // the precise messages below, and not a general complaint about its rows.
        attendu.appartenance = false;
        ControlerJeu(dossierTravail, jeuAppro(), attendu, coherenceAppro());
        Lecteur ftr(d.filePath(kFtr));
        QString etab;
        int exercice = 0;
        const int fe = ftr.champ("ETABLIS"), fx = ftr.champ("EXERCICE");
        for (int r = 0; r < ftr.t().RecordCount(); ++r) {
            // Records flagged as deleted stay in a dBase file until it is packed, so each reading
            // loop skips them. Here the first live record is enough, hence the break.
            if (ftr.t().IsDeleted(r)) continue;
            etab = ftr.texte(r, fe);
            exercice = static_cast<int>(ftr.entier(r, fx));
            break;
        }
        if (etab != session_.etablissementId.trimmed()) {
            c.refus = QStringLiteral("Le transfert ne concerne pas cet établissement.");
            return c;
        }
        // The set must come from the year just before: one written in 2024 is accepted in 2025 and
        // refused in 2026.
        if (exercice + 1 != session_.anneeExercice) {
            c.refus = QStringLiteral("Le transfert ne concerne pas cet exercice.");
            return c;
        }
        // Every row of the set is of the establishment and year its first row names.
        attendu.appartenance = true;
        ControlerJeu(dossierTravail, jeuAppro(), attendu, coherenceAppro());
        Lecteur fa(d.filePath(kFappro));
        const int fid = fa.champ("APPRO_ID"), fserie = fa.champ("SERIE_ID"), fnum = fa.champ("NUMERO"),
                  ffour = fa.champ("FOUR_ID"), fdest = fa.champ("DEST_ID"), fmess = fa.champ("MESS_ID"),
                  fpt = fa.champ("PTLIVR_ID"), fcserv = fa.champ("CSERV_ID", false), fbon = fa.champ("BON"),
                  fest = fa.champ("ESTIME"), femp = fa.champ("EMPORTE"), fpaye = fa.champ("PAYE"),
                  fref = fa.champ("REFERENCE"), fdate = fa.champ("DATEDIT"), fconf = fa.champ("CONFIRME"),
                  fmar = fa.champ("MARCHE");
        // Tells the caller whether the set carries the service code at all. When it does not,
        // fcserv is -1, `entier` gives 0 and the order has no service code.
        c.avecCserv = fcserv >= 0;
        // From the order's id in the sending base to its position in `c.appros`. Positions remain
        // right while the vector grows, where pointers to its elements would not.
        std::map<std::int64_t, std::size_t> index;
        for (int r = 0; r < fa.t().RecordCount(); ++r) {
            if (fa.t().IsDeleted(r)) continue;
            TApproRecu a;
            a.approId = fa.entier(r, fid);
            a.serieId = static_cast<int>(fa.entier(r, fserie));
            a.numero = fa.texte(r, fnum);
            a.fourId = static_cast<int>(fa.entier(r, ffour));
            a.destId = static_cast<int>(fa.entier(r, fdest));
            a.messId = static_cast<int>(fa.entier(r, fmess));
            a.ptLivrId = static_cast<int>(fa.entier(r, fpt));
            a.cservId = static_cast<int>(fa.entier(r, fcserv));
            a.bon = fa.texte(r, fbon);
            a.estime = fa.texte(r, fest);
            a.emporte = fa.texte(r, femp);
            a.paye = fa.texte(r, fpaye);
            a.reference = fa.texte(r, fref);
            a.datedit = fa.date(r, fdate);
            a.confirme = fa.texte(r, fconf);
            a.marche = fa.texte(r, fmar);
            index[a.approId] = c.appros.size();
            c.appros.push_back(a);
        }
        if (c.appros.empty()) {
            c.refus = QStringLiteral("Le transfert est vide.");
            return c;
        }
        Lecteur fl(d.filePath(kFlappro));
        const int lid = fl.champ("APPRO_ID"), lart = fl.champ("ART_ID"), llib = fl.champ("LIBELLE"),
                  lref = fl.champ("REFERENCE"), luni = fl.champ("UNITE"), lobs = fl.champ("OBSERV"),
                  lqte = fl.champ("QUANTITE"), lrem = fl.champ("REMISE"), lpu = fl.champ("PRIXUNIT"),
                  ltva = fl.champ("TX_TVA"), lmt = fl.champ("MONTANT"), lht = fl.champ("MONTANTHT"),
                  lmtva = fl.champ("MONTANTTVA"), lttc = fl.champ("PRIXUTTC"), lprem = fl.champ("PRIXUREM");
        for (int r = 0; r < fl.t().RecordCount(); ++r) {
            if (fl.t().IsDeleted(r)) continue;
            const auto it = index.find(fl.entier(r, lid));
            // A line whose order is not among the live records is passed over. The consistency
            // check above asks that lines belong to an order, so this mainly protects the access
            // to `it->second`.
            if (it == index.end()) continue;
            // The values are matched by position with the members of the line's structure. Several
            // neighbours have the same type, so swapping two amounts here would compile and mix
            // them up.
            c.appros[it->second].lignes.push_back(
                {fl.entier(r, lart), fl.texte(r, llib), fl.texte(r, lref), fl.texte(r, luni), fl.texte(r, lobs),
                 fl.montant(r, lqte), fl.montant(r, lrem), fl.montant(r, lpu), fl.montant(r, ltva), fl.montant(r, lmt),
                 fl.montant(r, lht), fl.montant(r, lmtva), fl.montant(r, lttc), fl.montant(r, lprem)});
        }
        Lecteur fi(d.filePath(kFib));
        const int iid = fi.champ("APPRO_ID"), isv = fi.champ("SERVICE"), idom = fi.champ("DOMAINE"),
                  iact = fi.champ("ACTIVITE"), imt = fi.champ("MONTANT");
        for (int r = 0; r < fi.t().RecordCount(); ++r) {
            if (fi.t().IsDeleted(r)) continue;
            const auto it = index.find(fi.entier(r, iid));
            if (it == index.end()) continue;
            c.appros[it->second].imputations.push_back(
                {fi.texte(r, isv), fi.texte(r, idom), fi.texte(r, iact), fi.montant(r, imt)});
        }
        // Runs once lines and budget lines are attached, since `verifier` goes through them too.
        // The loop takes references so that the findings stay in the Controle.
        for (TApproRecu& a : c.appros) verifier(a);
    } catch (const std::exception& e) {
        c.refus = QString::fromUtf8(e.what());
        // Orders read before the failure are dropped: a refused Controle does not carry part of a
        // set.
        c.appros.clear();
    }
    return c;
}

// One attempt at the reception, inside the transaction opened by Receptionner, which also commits.
// It takes the Controle as const and works on copies of its orders, so another attempt starts from
// the same data.
TdmApprovisionnementsAnticipes::Resultat TdmApprovisionnementsAnticipes::recevoir(const Controle& c) {
    db::Connection& cx = dm_.MyConnection();
    // One reception per establishment: a second user waits here, then finds the orders received.
    db::ScalarString(cx, QStringLiteral("SELECT ETABLISSEMENT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETAB FOR UPDATE"),
                     {{QStringLiteral("ETAB"), session_.etablissementId}});
    // A locking read sees the latest committed rows, not an older snapshot. The user who waited on
    // the establishment's row above therefore finds the copies just committed and is refused,
    // which prevents a second reception.
    if (db::Exists(cx, QStringLiteral("SELECT 1 FROM APPROV_RECEPT WHERE ETABLISSEMENT_ID = :ETAB LIMIT 1 FOR UPDATE"),
                   {{QStringLiteral("ETAB"), session_.etablissementId}}))
        throw EQorError(QStringLiteral("Les approvisionnements anticipés ont déjà été réceptionnés."));
    Resultat res;
    // Looked up again inside this transaction, once each.
    existences_.clear();
    // The identifiers of every order, line and budget line in a few statements rather than one each.
    std::size_t lignes = c.appros.size();
    // One identifier per order, line and budget line. Two orders, the first with three lines and
    // one budget line, the second with one of each, need 2 + 4 + 2 = 8.
    for (const TApproRecu& a : c.appros) lignes += a.lignes.size() + a.imputations.size();
    tirerIdentifiants(lignes);
    // The caches of this run only: a retry or a later run reads again.
    struct EnReception {
        TdmApprovisionnementsAnticipes& m;
        explicit EnReception(TdmApprovisionnementsAnticipes& x) : m(x) {
            // Switches the caches on and empties them in one place. The destructor switches them
            // off on every way out, exceptions included, so a later call outside a reception does
            // not use numbers read under locks that are gone.
            m.enReception_ = true;
            m.commandePublique_ = -1;
            m.numeros_.clear();
            m.imputations_.clear();
        }
        ~EnReception() { m.enReception_ = false; }
        EnReception(const EnReception&) = delete;
        EnReception& operator=(const EnReception&) = delete;
    } enReception(*this);
    for (const TApproRecu& a0 : c.appros) {
        // Checked again in the transaction: a parameter deleted since the print makes the order invalid.
        TApproRecu a = a0;
        verifier(a);
        // An order with something missing is stored too, marked as not valid, and its lines follow
        // as for the others.
        const std::int64_t id = AjouterApprovisionnementRecep(a, a.manque.isEmpty());
        if (id < 0) {
            const QString serie = db::ScalarString(cx, QStringLiteral("SELECT CODE FROM SERIES WHERE SERIE_ID = :S"),
                                                   {{QStringLiteral("S"), a.serieId}});
            // A full series does not stop the reception: the order is reported with its series and
            // its former number, is not counted in `recus`, and the loop goes on. Identifiers
            // drawn for it simply stay in the stock.
            res.seriesPleines << (serie.isEmpty() ? QString::number(a.serieId) : serie) + QStringLiteral(" - ") + a.numero;
            continue;
        }
        try {
            // The order's lines in one statement, each value bound.
            if (!a.lignes.empty()) {
                QStringList valeurs;
                db::NamedValues v;
                for (std::size_t k = 0; k < a.lignes.size(); ++k) {
                    const TLigneApproRecue& l = a.lignes[k];
                    // The row number is added to each parameter name, as a name may be bound once
                    // per statement: the second line of the order uses :ID1, :A1, :ART1 and so on.
                    const QString n = QString::number(k);
                    QStringList marques;
                    // Sixteen values in the order of the INSERT's column list below. They are
                    // matched by position, so a column added there needs its entry at the same
                    // place here. An article id of zero or less is stored as null.
                    const std::pair<const char*, db::Value> champs[] = {
                        {"ID", db::Value(static_cast<long long>(identifiant()))},
                        {"A", db::Value(static_cast<long long>(id))},
                        {"ART", l.artId > 0 ? db::Value(static_cast<long long>(l.artId)) : db::Value()},
                        {"LIB", db::Value(l.libelle)},
                        {"REF", db::Value(l.reference)},
                        {"UNI", db::Value(l.unite)},
                        {"QTE", db::Value(l.quantite)},
                        {"REM", db::Value(l.remise)},
                        {"OBS", db::Value(l.observ)},
                        {"PU", db::Value(l.prixunit)},
                        {"TVA", db::Value(l.txTva)},
                        {"MT", db::Value(l.montant)},
                        {"HT", db::Value(l.montantHT)},
                        {"MTVA", db::Value(l.montantTVA)},
                        {"TTC", db::Value(l.prixuttc)},
                        {"PREM", db::Value(l.prixurem)}};
                    for (const auto& [nom, valeur] : champs) {
                        const QString cle = QString::fromLatin1(nom) + n;
                        marques << QLatin1Char(':') + cle;
                        v.push_back({cle, valeur});
                    }
                    valeurs << QLatin1Char('(') + marques.join(QStringLiteral(", ")) + QLatin1Char(')');
                }
                db::Run(cx,
                        QStringLiteral("INSERT INTO APPROV_ART_RECEPT (APPROVISIONNEMENT_ARTICLE_ID, APPROVISIONNEMENT_ID, "
                                       "ARTICLE_ID, LIBELLE, REFERENCE, UNITE, QUANTITE, REMISE, OBSERVATION, PRIX_UNITAIRE, "
                                       "TAUX_TVA, MONTANT, MONTANT_HT, MONTANT_TVA, PRIX_UNITAIRE_TTC, PRIX_UNITAIRE_REMISE) "
                                       "VALUES ") +
                            valeurs.join(QStringLiteral(", ")),
                        v);
            }
            for (const TImputationApproRecue& i : a.imputations) {
                const std::int64_t imputationId = imputation(i.service, i.domaine, i.activite);
                // The three codes are stored beside the id, which stays null when this year has no
                // such budget line. Parcours_appro_recept searches again by the codes, so a line
                // created in the meantime is found at validation.
                db::Run(cx,
                        QStringLiteral("INSERT INTO APPROV_IMPUT_RECEPT (APPRO_IMPUTATION_ID, APPROVISIONNEMENT_ID, "
                                       "IMPUTATION_ID, MONTANT, SERVICE, DOMAINE, ACTIVITE) VALUES (:ID, :A, :I, :M, :S, "
                                       ":D, :AC)"),
                        {{QStringLiteral("ID"), static_cast<long long>(identifiant())},
                         {QStringLiteral("A"), static_cast<long long>(id)},
                         {QStringLiteral("I"), imputationId > 0 ? db::Value(static_cast<long long>(imputationId)) : db::Value()},
                         {QStringLiteral("M"), i.montant},
                         {QStringLiteral("S"), i.service},
                         {QStringLiteral("D"), i.domaine},
                         {QStringLiteral("AC"), i.activite}});
            }
        } catch (const db::DbForeignKey&) {
            // A foreign key refused means that a row this insert points to has gone. Receptionner
            // does not catch this exception, so there is no further attempt and the transaction is
            // rolled back.
            throw EDBMAJImpossible(QStringLiteral("Appro supprimé par un autre utilisateur"));
        } catch (const db::DbConflict&) {
            throw;
        }
        ++res.recus;
    }
    // Tells the caller that the set came with procurement data and that this establishment follows
    // public procurement. The content of that file is not loaded by the check or the reception.
    // Evaluated while the caches are still on, so the kept answer is used.
    res.messageMarches = c.marchesPresent && commandePublique();
    return res;
}

// Runs `recevoir` in a fresh transaction up to kTentatives times. Only a lock conflict or a number
// taken meanwhile leads to another attempt; other exceptions go straight to the caller.
TdmApprovisionnementsAnticipes::Resultat TdmApprovisionnementsAnticipes::Receptionner(const Controle& c) {
    for (int tentative = 0; tentative < kTentatives; ++tentative) {
        // Guard and result are created inside the loop: leaving the body by `continue` rolls back
        // the attempt, and the counts and lists of a failed attempt are not added to the next.
        TransactionGuard t(dm_);
        Resultat r;
        try {
            r = recevoir(c);
        } catch (const db::DbConflict&) {
            continue;  // rolled back by the guard; a new transaction starts
        } catch (const EDBMAJCumul&) {
            continue;  // the order module's word for a lock wait or a number taken meanwhile
        }
        t.Commit();
        return r;
    }
    throw EDBMAJImpossible(QStringLiteral("Base en cours de modifications. Veuillez re-essayer ultérieurement. "));
}

// ---- reintegration ----

namespace {

QString Q(const char* t) { return QString::fromUtf8(t); }

// An id column of a received row as the order header carries it: "-1" for none (null or 0).
QString idTexte(const db::Field& f) {
    // The order header carries ids as text, with "-1" for none: null or 0 gives "-1", 42 gives
    // "42".
    if (f.IsNull() || f.AsLargeInt() == 0) return Q("-1");
    return QString::number(f.AsLargeInt());
}

// One line of a reintegrated order: a parent gone meanwhile (the catalogue article, the budget line)
// is told in the user's words, any other refusal stops the validation; a concurrent wait goes on to
// the retry loop.
void insererLigne(TdmMain& dm, db::Connection& c, const QString& sql, const db::NamedValues& v, const QString& disparu,
                  const QString& tag) {
    // Three outcomes to keep apart: a lock conflict goes through untouched, for
    // Parcours_appro_recept to turn into a retry; a vanished parent becomes the message in
    // `disparu`; other database errors become a general refusal. The last two are journalled first
    // with `tag`, which names the step.
    try {
        db::Run(c, sql, v);
    } catch (const db::DbConflict&) {
        throw;
    } catch (const db::DbForeignKey& e) {
        dm.Log('I', Q("Pilvo : Erreur à la creation des articles des appros en attente"), tag + Q(" ") + e.text());
        throw EDBMAJImpossible(disparu);
    } catch (const db::DbError& e) {
        dm.Log('I', Q("Pilvo : Erreur à la creation des articles des appros en attente"), tag + Q(" ") + e.text());
        throw EDBMAJImpossible(Q("Validation impossible."));
    }
}

}  // namespace

// Turns the received copies of the establishment into real orders, then deletes them. Returns
// false, having changed nothing, when there are no copies left. Runs inside the transaction of
// ValiderAttente: an exception on one order undoes those made before it, along with the articles
// and VAT rates they added.
bool TdmApprovisionnementsAnticipes::Parcours_appro_recept(Tdmapprovisionnement& appro, Tdmapprovisionnement& recu) {
    db::Connection& c = dm_.MyConnection();
    const db::NamedValues etab{{Q("E"), session_.etablissementId}};
    try {
        // The received copies are locked before anything is read of them: a second user validating
        // at the same moment waits here, then finds them gone.
        auto copies = db::OpenStatement(
            c,
            Q("SELECT R.APPROVISIONNEMENT_ID, R.VALIDE, R.SERIE_ID, R.NUMERO, R.BON, R.FOURNISSEUR_ID, R.REFERENCE, "
              "R.DESTINATAIRE_ID, R.POINT_LIVRAISON_ID, R.CODESERVICE_ID, R.MESSAGE_ID, R.ESTIME, R.EMPORTE, R.PAYE, "
              "R.MARCHE, S.CODE AS CODESERIE FROM APPROV_RECEPT R LEFT JOIN SERIES S ON S.SERIE_ID = R.SERIE_ID "
              "WHERE R.ETABLISSEMENT_ID = :E ORDER BY R.APPROVISIONNEMENT_ID FOR UPDATE"),
            etab);
        if (copies->IsEmpty()) return false;
        // The rows selected here are not read: the statement is there for its locks. It keeps
        // lines and budget lines from changing between the copy and the final deletes.
        db::Run(c,
                Q("SELECT L.APPROVISIONNEMENT_ARTICLE_ID FROM APPROV_ART_RECEPT L JOIN APPROV_RECEPT R ON "
                  "R.APPROVISIONNEMENT_ID = L.APPROVISIONNEMENT_ID WHERE R.ETABLISSEMENT_ID = :E FOR UPDATE"),
                etab);
        db::Run(c,
                Q("SELECT L.APPRO_IMPUTATION_ID FROM APPROV_IMPUT_RECEPT L JOIN APPROV_RECEPT R ON "
                  "R.APPROVISIONNEMENT_ID = L.APPROVISIONNEMENT_ID WHERE R.ETABLISSEMENT_ID = :E FOR UPDATE"),
                etab);
        const bool marches = appro.EtablissementSuitMarche();
        const auto oui = [](const db::Field& f) { return f.AsString().trimmed().toUpper() == QLatin1String("O"); };
        for (copies->First(); !copies->Eof(); copies->Next()) {
            // Copies not marked "O" at reception give no order. The deletes after the loop do not
            // make that distinction, so they disappear with the rest.
            if (copies->FieldByName(Q("VALIDE")).AsString().trimmed().toUpper() != QLatin1String("O")) continue;
            const std::int64_t recuId = copies->FieldByName(Q("APPROVISIONNEMENT_ID")).AsLargeInt();
            const QString nom = copies->FieldByName(Q("CODESERIE")).AsString() + Q(" - ") +
                                copies->FieldByName(Q("NUMERO")).AsString();
            TApprovisionnement a;
            a.serie = idTexte(copies->FieldByName(Q("SERIE_ID")));
            a.bon = oui(copies->FieldByName(Q("BON")));
            a.anticipe = false;
            a.recu = true;  // ANTICIPE "R"
            const db::Field& fournisseur = copies->FieldByName(Q("FOURNISSEUR_ID"));
            a.fournisseur = fournisseur.IsNull() ? -1 : fournisseur.AsLargeInt();
            a.reference = copies->FieldByName(Q("REFERENCE")).AsString();
            a.destinataire = idTexte(copies->FieldByName(Q("DESTINATAIRE_ID")));
            a.pointLivraison = idTexte(copies->FieldByName(Q("POINT_LIVRAISON_ID")));
            a.codeService = idTexte(copies->FieldByName(Q("CODESERVICE_ID")));
            a.message = idTexte(copies->FieldByName(Q("MESSAGE_ID")));
            a.operation = Q("-1");
            a.estime = oui(copies->FieldByName(Q("ESTIME")));
            a.emporte = oui(copies->FieldByName(Q("EMPORTE")));
            a.paye = oui(copies->FieldByName(Q("PAYE")));
            a.marche = copies->FieldByName(Q("MARCHE")).AsString();
            // Declared outside the `if` because the header keeps a bare pointer to it, which has
            // to stay good until the order is inserted. It is renewed for each copy, so one
            // order's split does not reach the next.
            std::unique_ptr<market::TAffectationMarche> split;
            if (marches) {
                recu.OuvrirInfosMarche(recuId);
                split = std::make_unique<market::TAffectationMarche>();
                split->ChargerDepuis(recu.qrInfosMarche);
                a.affectation = split.get();
            }
            std::int64_t id = -1;
            try {
                id = appro.AjouterApprovisionnementRecep(a, false);
            } catch (const EDBMAJCumul& e) {
                // A number taken meanwhile or a lock wait becomes EDBRetenter, the type
                // ValiderAttente's save loop retries on.
                throw EDBRetenter(e.Message());
            }
            // Unlike the reception, which skips an order whose series is full, the validation
            // stops here and names it: the copies are deleted at the end and the order would be
            // lost.
            if (id < 0)
                throw EDBRemonter(Q("La série de l'approvisionnement ") + nom +
                                  Q(" est complète : il ne peut pas être réintégré."));

            // Article lines: the catalogue article of the same label and reference, added when there is
            // none (with its VAT rate, added too when missing); amounts copied as received.
            auto lignes = db::OpenStatement(
                c,
                Q("SELECT LIBELLE, REFERENCE, UNITE, QUANTITE, REMISE, OBSERVATION, PRIX_UNITAIRE, TAUX_TVA, MONTANT, "
                  "MONTANT_HT, MONTANT_TVA, PRIX_UNITAIRE_TTC, PRIX_UNITAIRE_REMISE FROM APPROV_ART_RECEPT WHERE "
                  "APPROVISIONNEMENT_ID = :A ORDER BY APPROVISIONNEMENT_ARTICLE_ID"),
                {{Q("A"), static_cast<long long>(recuId)}});
            for (lignes->First(); !lignes->Eof(); lignes->Next()) {
                const QString libelle = lignes->FieldByName(Q("LIBELLE")).AsString();
                const QString reference = lignes->FieldByName(Q("REFERENCE")).AsString();
                // 0 stands for "not found"; with several articles alike the smallest id is taken.
                // An article added for one line is found by the following ones, since a
                // transaction sees its own inserts.
                std::int64_t article = db::ScalarInteger(
                    c, Q("SELECT ARTICLE_ID FROM ARTICLES WHERE LIBELLE = :L AND REFERENCE = :R ORDER BY ARTICLE_ID LIMIT 1"),
                    {{Q("L"), libelle}, {Q("R"), reference}}, 0);
                if (article == 0) {
                    const Currency taux = lignes->FieldByName(Q("TAUX_TVA")).AsCurrency();
                    std::int64_t tva = db::ScalarInteger(c, Q("SELECT TVA_ID FROM TVA WHERE TAUX = :T ORDER BY TVA_ID LIMIT 1"),
                                                         {{Q("T"), taux}}, 0);
                    // The rate comes before the article because the article's row carries its id.
                    // A rate already in the table is reused.
                    if (tva == 0) {
                        tva = dm_.GetNewId();
                        db::Run(c, Q("INSERT INTO TVA (TVA_ID, TAUX) VALUES (:ID, :T)"),
                                {{Q("ID"), static_cast<long long>(tva)}, {Q("T"), taux}});
                    }
                    article = dm_.GetNewId();
                    db::Run(c,
                            Q("INSERT INTO ARTICLES (ARTICLE_ID, TVA_ID, LIBELLE, REFERENCE, UNITE, PRIX_UNITAIRE) "
                              "VALUES (:ID, :T, :L, :R, :U, :P)"),
                            {{Q("ID"), static_cast<long long>(article)},
                             {Q("T"), static_cast<long long>(tva)},
                             {Q("L"), libelle},
                             {Q("R"), reference},
                             {Q("U"), lignes->FieldByName(Q("UNITE")).AsString()},
                             {Q("P"), lignes->FieldByName(Q("PRIX_UNITAIRE")).AsCurrency()}});
                }
                db::NamedValues v{{Q("ID"), static_cast<long long>(dm_.GetNewId())},
                                  {Q("A"), static_cast<long long>(id)},
                                  {Q("ART"), static_cast<long long>(article)}};
                // These texts keep null as null. Parameters bear the names of the columns, which
                // lets one loop bind them; the INSERT below has to use the same names.
                for (const char* champ : {"LIBELLE", "REFERENCE", "UNITE", "OBSERVATION"}) {
                    const db::Field& f = lignes->FieldByName(QString::fromLatin1(champ));
                    v.push_back({QString::fromLatin1(champ), f.IsNull() ? db::Value() : db::Value(f.AsString())});
                }
                for (const char* champ : {"QUANTITE", "REMISE", "PRIX_UNITAIRE", "TAUX_TVA", "MONTANT", "MONTANT_HT",
                                          "MONTANT_TVA", "PRIX_UNITAIRE_TTC", "PRIX_UNITAIRE_REMISE"})
                    v.push_back({QString::fromLatin1(champ), lignes->FieldByName(QString::fromLatin1(champ)).AsCurrency()});
                insererLigne(dm_, c,
                        Q("INSERT INTO APPROVISIONNEMENTS_ARTICLES (APPROVISIONNEMENT_ARTICLE_ID, APPROVISIONNEMENT_ID, "
                          "ARTICLE_ID, LIBELLE, REFERENCE, UNITE, QUANTITE, REMISE, OBSERVATION, PRIX_UNITAIRE, TAUX_TVA, "
                          "MONTANT, MONTANT_HT, MONTANT_TVA, PRIX_UNITAIRE_TTC, PRIX_UNITAIRE_REMISE) VALUES (:ID, :A, "
                          ":ART, :LIBELLE, :REFERENCE, :UNITE, :QUANTITE, :REMISE, :OBSERVATION, :PRIX_UNITAIRE, "
                          ":TAUX_TVA, :MONTANT, :MONTANT_HT, :MONTANT_TVA, :PRIX_UNITAIRE_TTC, :PRIX_UNITAIRE_REMISE)"),
                        v, Q("Article Appro en attente supprimé par un autre utilisateur"),
                        Q("TdmApprovisionnement.CreerLignesArtApprosAnt"));
            }

            // Budget lines, found again in this exercise by their codes.
            auto imputations = db::OpenStatement(
                c,
                Q("SELECT SERVICE, DOMAINE, ACTIVITE, MONTANT FROM APPROV_IMPUT_RECEPT WHERE APPROVISIONNEMENT_ID = :A "
                  "ORDER BY APPRO_IMPUTATION_ID"),
                {{Q("A"), static_cast<long long>(recuId)}});
            for (imputations->First(); !imputations->Eof(); imputations->Next()) {
                const QString sv = imputations->FieldByName(Q("SERVICE")).AsString();
                const QString dom = imputations->FieldByName(Q("DOMAINE")).AsString();
                const QString act = imputations->FieldByName(Q("ACTIVITE")).AsString();
                // Searched by codes and not through the id stored at reception, which may be null.
                // A line still missing stops the validation with its codes in the message, so the
                // user can create it and start again.
                const std::int64_t imputation = GetImputationId(sv, dom, act);
                if (imputation < 0)
                    throw EDBRemonter(Q("L'approvisionnement ") + nom + Q(" porte sur la ligne budgétaire ") + sv +
                                      Q(" - ") + dom + Q(" - ") + act + Q(" qui n'existe pas dans cet exercice."));
                insererLigne(dm_, c,
                        Q("INSERT INTO APPROV_IMPUTATIONS (APPRO_IMPUTATION_ID, APPROVISIONNEMENT_ID, IMPUTATION_ID, "
                          "MONTANT) VALUES (:ID, :A, :I, :M)"),
                        {{Q("ID"), static_cast<long long>(dm_.GetNewId())},
                         {Q("A"), static_cast<long long>(id)},
                         {Q("I"), static_cast<long long>(imputation)},
                         {Q("M"), imputations->FieldByName(Q("MONTANT")).AsCurrency()}},
                        Q("Imputation Appro supprimée par un autre utilisateur"),
                        Q("TdmApprovisionnement.CreerLignesImputAppros"));
            }
        }
        // Lines go before their orders: these deletes find the establishment by joining
        // APPROV_RECEPT, and would match nothing once its rows were gone.
        for (const char* t : {"APPROV_SUR_MARCHE_RECEPT", "APPROV_IMPUT_RECEPT", "APPROV_ART_RECEPT"})
            db::Run(c,
                    Q("DELETE L FROM ") + QString::fromLatin1(t) +
                        Q(" L JOIN APPROV_RECEPT R ON R.APPROVISIONNEMENT_ID = L.APPROVISIONNEMENT_ID WHERE "
                          "R.ETABLISSEMENT_ID = :E"),
                    etab);
        db::Run(c, Q("DELETE FROM APPROV_RECEPT WHERE ETABLISSEMENT_ID = :E"), etab);
        return true;
    } catch (const db::DbConflict&) {
        // A conflict anywhere above becomes a retry, with no entry in the journal since the next
        // attempt may succeed.
        throw EDBRetenter(EConcurrence::Texte());
    } catch (const std::exception& e) {
        dm_.Log('I', Q("Pilvo : Erreur lors de la validation des appros en attente"),
                Q("TdmApprovisionnement.Parcours_appro_recept ") + QString::fromUtf8(e.what()));
        // The bare `throw` passes on the same exception with its own type, which the save loop
        // needs to tell a retry from a final refusal.
        throw;
    }
}

// Runs the validation through the save loop, up to three attempts, and translates its outcome into
// an issue and a message for the user.
TdmApprovisionnementsAnticipes::ResultatValidation TdmApprovisionnementsAnticipes::ValiderAttente() {
    Tdmapprovisionnement appro(dm_, session_, false);
    Tdmapprovisionnement recu(dm_, session_, true);
    bool dejaFaite = false;
    const ResultatSauvegarde r = SauverAvecReprises<EDBRetenter>(dm_, 3, [&] {
        // Set again at each attempt, so it speaks for the one that went through. It separates two
        // outcomes the save loop sees alike: orders created, and nothing left to validate.
        dejaFaite = !Parcours_appro_recept(appro, recu);
    });
    switch (r.issue) {
        case IssueSauvegarde::Sauvee:
            if (dejaFaite) return {IssueValidation::DejaFaite, Q("Validation effectuée par un autre utilisateur")};
            return {IssueValidation::Validee, Q("Validation des approvisionnements en attente correctement terminée.")};
        case IssueSauvegarde::Remontee:
        case IssueSauvegarde::Arretee: {
            QString m = r.message;
            // Replaces the save loop's heading by the validation's own: "Mise à jour
            // impossible\rX" becomes "Validation impossible\rX". A message that already starts
            // with "Validation impossible" is left alone, so the words are not doubled.
            if (m.startsWith(Q("Mise à jour impossible\r"))) m = m.mid(Q("Mise à jour impossible\r").size());
            if (!m.startsWith(Q("Validation impossible"))) m = Q("Validation impossible\r") + m;
            return {IssueValidation::Arretee, m};
        }
        case IssueSauvegarde::Epuisee:
        // An issue this switch does not know is reported as exhausted attempts, so the user is not
        // told of a success that was not established.
        default:
            return {IssueValidation::Epuisee,
                    Q("La validation ne peut pas être éffectuée pour l'instant \r(autres utilisateurs en liquidation)\r"
                      "Veuillez re-essayer ultèrieurement.")};
    }
}

}  // namespace qor::pilvo::supply_orders
