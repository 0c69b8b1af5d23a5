/*
 * Sends one authorisation out as a set of dBase IV tables and then marks it as sent. Transferer
 * drives the run: it loads the authorisation into habilitation_, reads sepa_, calls the writing
 * methods one after another on the same folder and ends with marquerTransfere inside a
 * transaction. The writing methods share habilitation_, sepa_ and the session context, so the
 * loading must have succeeded before they run. They fill local Table objects by field name and
 * save them; a failure there stops the run before any flag changes in the database.
 */
#include "ledrin/cash_office_rights/transfer/habilreg_set.h"

#include <QDir>

#include "framework/bank_identifiers.h"
#include "framework/establishments.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/user.h"
#include "framework/transaction_guard.h"
#include "ledrin/cash_office_rights/authorisations.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"

namespace qor::ledrin::cash_office_rights {

namespace {

using dbf::DbfField;

// These helpers describe a field in one line: C is a text of a given width, N a number with its
// decimals, D a date and L a logical. dBase fixes the width of the last two, 8 for a date and 1
// for a logical, so they take none.
DbfField C(const char* nom, int largeur) { return {QString::fromLatin1(nom), 'C', largeur, 0}; }
DbfField N(const char* nom, int largeur, int decimales = 0) { return {QString::fromLatin1(nom), 'N', largeur, decimales}; }
DbfField D(const char* nom) { return {QString::fromLatin1(nom), 'D', 8, 0}; }
DbfField L(const char* nom) { return {QString::fromLatin1(nom), 'L', 1, 0}; }
// The shape shared by the amount columns, 19 characters with 3 decimals. M copies it and sets the
// name, so a change here reaches the columns built with M.
const DbfField kMontant = N("", 19, 3);
DbfField M(const char* nom) {
    DbfField f = kMontant;
    f.name = QString::fromLatin1(nom);
    return f;
}

// One table being filled, row by row, by field name; a text is cut to its field.
class Table {
  public:
    explicit Table(const std::vector<DbfField>& champs) : t_(champs, dbf::DbfLevel::DBase4) {}
    // Starts a record and makes it the current one. The setters below write to ligne_, which is -1
    // until the first call, so Ligne must come before them.
    void Ligne() { ligne_ = t_.AppendRecord(); }
    void Texte(const char* champ, const QString& v) {
        // The width comes from the field itself: a name of 34 letters sent to a 30-character field
        // keeps its first 30. An empty text is not written and leaves the field as AppendRecord
        // made it.
        const int i = index(champ);
        if (!v.isEmpty()) t_.SetString(ligne_, i, v.left(t_.Field(i).length));
    }
    void Entier(const char* champ, std::int64_t v) { t_.SetInteger(ligne_, index(champ), v); }
    void Montant(const char* champ, Currency v) { t_.SetCurrency(ligne_, index(champ), v); }
    void Date(const char* champ, QDate v) {
        // An invalid date, such as the closing date of a cash office still open, writes nothing.
        if (v.isValid()) t_.SetDate(ligne_, index(champ), v);
    }
    void Logique(const char* champ, bool v) { t_.SetBoolean(ligne_, index(champ), v); }
    void Enregistrer(const QString& dossier, const QString& fichier) {
        // Replaces the last three characters of the name, so QOR2930.DBF is saved as QOR2930.dbf.
        // The name given must therefore end in a three-letter extension.
        t_.Save(QDir(dossier).filePath(fichier.left(fichier.size() - 3) + QStringLiteral("dbf")));
    }

  private:
    int index(const char* champ) const { return t_.FieldIndex(QString::fromLatin1(champ)); }
    dbf::DbfTable t_;
    int ligne_ = -1;
};

// RRA, the mixed type, is true here and in estAvances, so a mixed authorisation gets the files,
// the columns and the updates of both sides.
bool estRecettes(const QString& type) { return type == QLatin1String("RR") || type == QLatin1String("RRA"); }
bool estAvances(const QString& type) { return type == QLatin1String("RA") || type == QLatin1String("RRA"); }

// The first usable means whose account has that function.
const TMoyenReglement* moyen(const TMoyenReglements& moyens, const QString& fonction) {
    // The order of the list decides between two means of the same function. A means without an
    // account is passed over before its function is asked; the callers must test for null.
    for (int i = 0; i < moyens.Count(); ++i) {
        const TMoyenReglement& m = moyens.Moyen(i);
        if (m.IsUtilisable() && m.Compte() && m.Compte()->HasFonction(fonction)) return &m;
    }
    return nullptr;
}

}  // namespace

QStringList FichiersHabilreg(const QString& type) {
    QStringList f{QStringLiteral("QOR2930.DBF"), QStringLiteral("ETSREGIE.DBF"), QStringLiteral("FCL5.DBF"),
                  QStringLiteral("FBQE.DBF"), QStringLiteral("FVBQE.DBF")};
    // RR and RA give six files, RRA gives seven. ecrireNatures saves its tables under the same two
    // tests, so this list and that method must change together.
    if (estRecettes(type)) f << QStringLiteral("FCL4REC.DBF");
    if (estAvances(type)) f << QStringLiteral("FCL4DEP.DBF");
    return f;
}

// A purpose of 45 characters gives 30 and 15; one of 20 gives 20 and an empty text. Past 60 the
// rest is dropped.
std::pair<QString, QString> DecouperObjet(const QString& objet) { return {objet.left(30), objet.mid(30, 30)}; }

TdmTransfertHR::TdmTransfertHR(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}
TdmTransfertHR::~TdmTransfertHR() = default;

bool TdmTransfertHR::Identifier(std::int64_t id, QString& etablissement, int& numero, QString& type) {
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT ETABLISSEMENT_ID, NUMERO, TYPE_HABILITATION_ID FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = :h"),
        {{QStringLiteral("h"), static_cast<long long>(id)}});
    // The outputs are written only when the row exists; on false they keep what the caller put in
    // them.
    if (q->IsEmpty()) return false;
    etablissement = q->Fields(0).AsString().trimmed();
    numero = static_cast<int>(q->Fields(1).AsInteger());
    type = q->Fields(2).AsString().trimmed();
    return true;
}

bool TdmTransfertHR::AMemeImplantation(const QString& etablissement, int numero) {
    // Exactly one row is asked for: none leaves no cash office to point to, and two or more do not
    // settle which one, so both cases answer false.
    return db::ScalarInteger(dm_.MyConnection(),
                             QStringLiteral("SELECT COUNT(*) FROM REGIES WHERE ETABLISSEMENT_ID = :e AND NUMERO = :n"),
                             {{QStringLiteral("e"), etablissement}, {QStringLiteral("n"), numero}}) == 1;
}

void TdmTransfertHR::Transferer(std::int64_t id, const QString& dossier) {
    // The sending writes the flags: read-write access to the documents only.
    if (ctx_.user && ctx_.user->GetNiveauAcces(QStringLiteral("ActionDocumentsVavuv")) != fmReadWrite)
        throw EQorError(dm_.GetMessageTexte(249));
    // Whatever stops the reading, the user is told the authorisation could not be read.
    bool lue = false;
    try {
        TdmVisuHabilitation lecture(dm_, ctx_);
        // The scale is read first and handed to the authorisation by address. bareme_ must
        // therefore outlive habilitation_, which the order of the members ensures: the one
        // declared first is destroyed last.
        bareme_.Clear();
        // Message 1 reaches the log only: it is thrown inside the try, so the catch records it,
        // lue stays false and the user gets message 2.
        if (!lecture.GetRegCompt(bareme_)) throw EQorError(dm_.GetMessageTexte(1));
        habilitation_ = std::make_unique<THabilVavuv>(id);
        habilitation_->SetBareme(&bareme_);
        lue = lecture.Charger(id, *habilitation_);
    } catch (const std::exception& e) {
        dm_.Log('E', QStringLiteral("LEDRIN : ") + QString::fromUtf8(e.what()), QStringLiteral("TdmTransfertHR.Charger"));
    }
    if (!lue) throw EQorError(dm_.GetMessageTexte(2));  // "Erreur lors de la lecture d'une habilitation de régie."
    if (habilitation_->NUMERO() > kNumeroMaximum || habilitation_->NUMERO() < 1)
        throw EQorError(QStringLiteral("Le numéro %1 de la régie ne tient pas dans le jeu du programme des régies (999 au plus).")
                            .arg(habilitation_->NUMERO()));
    // The part accounts' numbers.
    for (TCompteCG* compte : {&habilitation_->Recette().CompteHabilitation(), &habilitation_->Avance().CompteHabilitation()}) {
        // A side without an account has nothing to look up. For the others the row supplies the
        // number that ecrireEtsVavuv writes in c545 for receipts and c543 for advances.
        if (compte->ID().isEmpty()) continue;
        auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral("SELECT NUMERO, LIBELLE FROM COMPTES_CG WHERE COMPTE_CG_ID = :c"),
                                   {{QStringLiteral("c"), compte->ID().toLongLong()}});
        if (!q->IsEmpty()) compte->Load(*q);
    }
    // Read once per sending. It sets the sepa columns and decides whether bic and iban are
    // written; a text that does not begin with O, an empty one included, counts as no.
    sepa_ = db::ScalarString(dm_.MyConnection(), QStringLiteral("SELECT SEPA FROM CONSTANTES LIMIT 1")).startsWith(QLatin1Char('O'));

    try {
        // Files already saved stay in the folder when a later one fails, but the flags are
        // untouched, since the marking comes after this block.
        ecrireAgence(dossier);
        ecrireEtsVavuv(dossier);
        ecrireMoyens(dossier);
        ecrireNatures(dossier);
        ecrireBanques(dossier);
    } catch (const std::exception& e) {
        // The cause stays in the log; the user is told the set's files could not be made.
        dm_.Log('E', QStringLiteral("LEDRIN : ") + QString::fromUtf8(e.what()), QStringLiteral("TdmTransfertHR.CreerFichier"));
        throw EQorError(dm_.GetMessageTexte(218));  // "Erreur lors de la création des fichiers de transfert"
    }

    TransactionGuard trans(dm_);
    // An exception here leaves without reaching Commit. The updates go to the database alone:
    // habilitation_ keeps the flags it was loaded with.
    marquerTransfere();
    trans.Commit();
}

QString TdmTransfertHR::ribDepot() const {
    const QString rib = habilitation_->CompteDepot().RIB();
    // The RIB goes out as stored for the code E or when it is empty; otherwise it passes through
    // FormaterRIB.
    return ctx_.codeMetropole == QLatin1Char('E') || rib.isEmpty() ? rib : FormaterRIB(rib);
}

QString TdmTransfertHR::typeDepot() const {
    const TMoyenReglements& m = habilitation_->MoyenReglements();
    // DEPCC is looked for first, so an authorisation with both kinds of deposit is written as C.
    // With neither, the empty text leaves the column unwritten.
    if (moyen(m, QStringLiteral("DEPCC"))) return QStringLiteral("C");
    if (moyen(m, QStringLiteral("DEPTR"))) return QStringLiteral("T");
    return {};
}

void TdmTransfertHR::ecrireAgence(const QString& dossier) {
    const THabilVavuv& h = *habilitation_;
    // The subqueries and left joins let an establishment without a deposit account or an agency
    // still give its row, with those columns empty. No row means the establishment itself was not
    // found: the table then carries the session's establishment and the sepa flag alone.
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT (SELECT ANNEE_EXERCICE FROM CONSTANTES LIMIT 1) AS ANNEE_EXERCICE, "
        "(SELECT NOMENCLATURE_REFERENCE FROM CONSTANTES LIMIT 1) AS NOMENCLATURE_REFERENCE, "
        "(SELECT NB_DECIMALES FROM CONSTANTES LIMIT 1) AS NB_DECIMALES, E.VILLE, E.PATRONYME, "
        "(SELECT A.LIBELLE FROM ETABLISSEMENTS X JOIN ACADEMIES A ON A.ACADEMIE_ID = X.ACADEMIE_ID "
        " WHERE X.ETABLISSEMENT_ID = :courant) AS ACADEMIE, "
        "(SELECT D.RIB FROM AGENCES G JOIN COMPTES_DEPOTS D ON D.COMPTE_DEPOT_ID = G.CCP_ID LIMIT 1) AS RIB_CCP, "
        "D.RIB, D.BIC, D.IBAN, G.PATRONYME AS AGENCE_NOM, G.VILLE AS AGENCE_VILLE FROM ETABLISSEMENTS E "
        "LEFT JOIN COMPTES_DEPOTS D ON D.COMPTE_DEPOT_ID = E.COMPTE_DEPOT_ID "
        "LEFT JOIN ETABLISSEMENTS G ON G.ETABLISSEMENT_ID = E.AGENCE_ID WHERE E.ETABLISSEMENT_ID = :e"),
        {{QStringLiteral("e"), h.Etablissement().ETABLISSEMENT_ID}, {QStringLiteral("courant"), ctx_.etablissementId}});
    Table t({C("zrtaglaca", 36), D("zrtanex"), C("zrtagnum", 8), C("zrtagtyp", 2), C("zrtetsvil", 30), C("zrtetsnom", 30),
             C("zrtccprib", 30), C("zrttresrib", 30), C("zrtagnom", 30), C("zrtagvil", 30), C("sepa", 1), C("bic", 11),
             C("iban", 34)});
    t.Ligne();
    t.Texte("zrtagnum", ctx_.etablissementId);
    t.Texte("sepa", sepa_ ? QStringLiteral("O") : QStringLiteral("N"));
    if (!q->IsEmpty()) {
        const auto texte = [&](const char* c) { return q->FieldByName(QString::fromLatin1(c)).AsString().trimmed(); };
        // A null year falls back on the session's. zrtanex holds the year as its first of January:
        // 2024 becomes 2024-01-01.
        const int annee = q->FieldByName(QStringLiteral("ANNEE_EXERCICE")).IsNull()
                              ? ctx_.anneeExercice
                              : static_cast<int>(q->FieldByName(QStringLiteral("ANNEE_EXERCICE")).AsInteger());
        t.Texte("zrtaglaca", texte("ACADEMIE"));
        t.Date("zrtanex", QDate(annee, 1, 1));
        // Two values share this field: R or a space, then the number of decimals. O with 2
        // decimals gives R2, another value gives a space and 2. Without decimals in the constants,
        // the session's count is used.
        t.Texte("zrtagtyp", (texte("NOMENCLATURE_REFERENCE") == QLatin1String("O") ? QStringLiteral("R") : QStringLiteral(" ")) +
                                (texte("NB_DECIMALES").isEmpty() ? QString::number(ctx_.nbDecimales) : texte("NB_DECIMALES")));
        t.Texte("zrtetsvil", texte("VILLE"));
        t.Texte("zrtetsnom", texte("PATRONYME"));
        t.Texte("zrtccprib", texte("RIB_CCP"));
        t.Texte("zrttresrib", texte("RIB"));
        t.Texte("zrtagnom", texte("AGENCE_NOM"));
        t.Texte("zrtagvil", texte("AGENCE_VILLE"));
        if (sepa_) {
            t.Texte("bic", texte("BIC"));
            t.Texte("iban", texte("IBAN"));
        }
    }
    t.Enregistrer(dossier, QStringLiteral("QOR2930.DBF"));
}

void TdmTransfertHR::ecrireEtsVavuv(const QString& dossier) {
    THabilVavuv& h = *habilitation_;
    const QString type = h.Type().ID();
    // For a side the type lacks, amounts and periods are written as zero, while the account and
    // the service are left unwritten.
    const bool recettes = estRecettes(type), avances = estAvances(type);
    Table t({C("etsnum", 8), N("regnum", 3), N("duree", 3), D("ddebreg"), D("dfinreg"), C("objet1", 30), C("objet2", 30),
             C("regisseur", 30), C("gradreg", 30), C("suppleant", 30), C("c545", 10), M("encaisse"), M("maxfond"),
             M("moisrec"), N("perrec", 2), C("c543", 10), M("moisdep"), M("avance"), N("perdep", 2), C("servnum", 6),
             C("depotrib", 30), C("depotlib", 30), C("depotdomi", 30), C("depottype", 1), M("depotmax"), C("depotten", 30),
             M("indemnite"), M("caution"), C("cl5ccp", 7), N("nbccp", 3), C("cl5tres", 7), N("nbtres", 3), C("cl5cart", 7),
             N("nbcart", 3), C("cl5depot", 7), N("nbdepot", 3), C("cl5cais", 7), C("cl5chv", 7), D("etsdhab"),
             L("etsutirec"), D("etsdfinrec"), L("etsutidep"), D("etsdfindep"), L("etstr"), C("regrep", 40), C("cbrep", 40),
             C("cgrep", 40), D("visatpg"), C("ancreg", 30), D("etsdmut"), C("monnaie", 3), C("monabr", 1), N("etsntre", 3),
             L("etselxt"), M("etsnatp"), M("etsnatpdep"), C("etsefe", 1), D("etsdfe"), C("agmetro", 1), L("etsclot"),
             C("sepa", 1), C("bic", 11), C("iban", 34)});
    t.Ligne();
    t.Texte("etsnum", h.Etablissement().ETABLISSEMENT_ID);
    t.Entier("regnum", h.NUMERO());
    t.Entier("duree", h.GetDuree());  // recomputes the surety and indemnity
    t.Date("ddebreg", h.DATE_DEB_HABILITATION());
    t.Date("dfinreg", h.DATE_FIN_HABILITATION());
    const auto [objet1, objet2] = DecouperObjet(h.OBJET());
    t.Texte("objet1", objet1);
    t.Texte("objet2", objet2);
    t.Texte("regisseur", h.Regisseur().NOM().toUpper());
    t.Texte("gradreg", h.Regisseur().GRADE());
    t.Texte("suppleant", h.Suppleant().NOM());
    const TVavuvRecette& r = h.Recette();
    const TVavuvAvance& a = h.Avance();
    if (recettes) t.Texte("c545", r.CompteHabilitation().NUMERO());
    t.Montant("encaisse", recettes ? r.ENCAISSE_MAX() : Currency());
    t.Montant("maxfond", recettes ? r.FONDS_CAISSE_MAX() : Currency());
    t.Montant("moisrec", recettes ? r.RECETTES_MENSUELLES() : Currency());
    t.Entier("perrec", recettes ? r.PERIODICITE_JUSTIF() : 0);
    if (avances) t.Texte("c543", a.CompteHabilitation().NUMERO());
    t.Montant("moisdep", avances ? a.DEPENSES_MENSUELLES() : Currency());
    t.Montant("avance", avances ? a.AVANCE() : Currency());
    t.Entier("perdep", avances ? a.PERIODICITE_JUSTIFS() : 0);
    if (avances) t.Texte("servnum", a.Service().CODE().trimmed());
    const TCompteDepot& d = h.CompteDepot();
    t.Texte("depotrib", ribDepot());
    t.Texte("depotlib", d.LIBELLE());
    t.Texte("depotdomi", QStringLiteral(" "));
    t.Texte("depottype", typeDepot());
    t.Montant("depotmax", d.MONTANT_MAX());
    t.Texte("depotten", d.TENEUR());
    // Both read what GetDuree worked out when duree was written, so that line must stay above
    // these two.
    t.Montant("indemnite", h.GetIndemnite());
    t.Montant("caution", h.GetCaution());
    const TMoyenReglements& moyens = h.MoyenReglements();
    const auto bordereau = [&](const TMoyenReglement* m, const char* code, const char* nombre) {
        if (!m || m->BORDEREAU() != QLatin1String("O")) return;
        t.Texte(code, m->CODE());
        t.Entier(nombre, m->NB_CHEQUES_BORDEREAU());
    };
    bordereau(moyen(moyens, QStringLiteral("CCPEN")), "cl5ccp", "nbccp");
    bordereau(moyen(moyens, QStringLiteral("CHEQB")), "cl5tres", "nbtres");
    bordereau(moyen(moyens, QStringLiteral("CBR")), "cl5cart", "nbcart");
    // DEPCC has priority. Without it the loop takes the first usable means that IsDepot accepts
    // and stops, as depot is no longer null.
    const TMoyenReglement* depot = moyen(moyens, QStringLiteral("DEPCC"));
    for (int i = 0; i < moyens.Count() && !depot; ++i)
        if (moyens.Moyen(i).IsUtilisable() && moyens.Moyen(i).IsDepot()) depot = &moyens.Moyen(i);
    bordereau(depot, "cl5depot", "nbdepot");
    if (const TMoyenReglement* m = moyen(moyens, QStringLiteral("CAISS"))) t.Texte("cl5cais", m->CODE());
    if (const TMoyenReglement* m = moyen(moyens, QStringLiteral("CHVAC"))) t.Texte("cl5chv", m->CODE());
    t.Date("etsdhab", h.DATE_HABILITATION());
    // The closing date alone decides: without one both sides are in use; with one both are marked
    // out of use, both end dates take it and etsclot is set further down.
    const bool ouverte = !h.DATE_CLOTURE().isValid();
    t.Logique("etsutirec", ouverte);
    t.Date("etsdfinrec", h.DATE_CLOTURE());
    t.Logique("etsutidep", ouverte);
    t.Date("etsdfindep", h.DATE_CLOTURE());
    // The flag as loaded, before marquerTransfere runs: false on a first sending, true when the
    // set is sent again.
    t.Logique("etstr", h.TRANSFERE() == QLatin1Char('O'));
    t.Date("visatpg", h.DATE_ACCORD_TPG());
    t.Texte("ancreg", h.RegisseurPrecedent().NOM());
    t.Date("etsdmut", h.DATE_MUTATION());
    auto monnaie = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT X.EXPRESSION_EURO_ID, X.LETTRE_EURO, C.CODE_METROPOLE FROM CONSTANTES C "
        "LEFT JOIN EXPRESSIONS_EURO X ON X.EXPRESSION_EURO_ID = C.EXPRESSION_EURO_ID LIMIT 1"));
    if (!monnaie->IsEmpty()) {
        t.Texte("monnaie", monnaie->Fields(0).AsString().trimmed());
        t.Texte("monabr", monnaie->Fields(1).AsString().trimmed());
        t.Texte("agmetro", monnaie->Fields(2).AsString().trimmed());
    }
    if (!ouverte) t.Logique("etsclot", true);
    t.Texte("sepa", sepa_ ? QStringLiteral("O") : QStringLiteral("N"));
    if (sepa_) {
        t.Texte("bic", d.BIC());
        t.Texte("iban", d.IBAN());
    }
    t.Enregistrer(dossier, QStringLiteral("ETSREGIE.DBF"));
}

void TdmTransfertHR::ecrireMoyens(const QString& dossier) {
    const THabilVavuv& h = *habilitation_;
    Table t({C("etsnum", 8), N("regnum", 3), C("ncmpte", 10), C("c5code", 7), C("c5lib", 15), L("c5uti"), L("c5trans"),
             C("c5reg", 1), C("c5ncmpte", 10), C("depotrib", 30), C("depottype", 1), C("sepa", 1), C("bic", 11),
             C("iban", 34)});
    const TMoyenReglements& moyens = h.MoyenReglements();
    for (int i = 0; i < moyens.Count(); ++i) {
        const TMoyenReglement& m = moyens.Moyen(i);
        if (m.UTILISABLE() != QLatin1String("O")) continue;
        t.Ligne();
        t.Texte("etsnum", h.Etablissement().ETABLISSEMENT_ID);
        t.Entier("regnum", h.NUMERO());
        t.Texte("ncmpte", m.Compte() ? m.Compte()->NUMERO() : QString());
        t.Texte("c5code", m.CODE());
        t.Texte("c5lib", m.LIBELLE());
        t.Logique("c5uti", true);
        t.Logique("c5trans", m.TRANSFERE() == QLatin1String("O"));
        t.Texte("c5reg", m.IsRecette() ? QStringLiteral("R") : m.IsAvance() ? QStringLiteral("D") : QString());
        if (m.Compte()) {
            // The -1 stands for no row. Only a positive number is written, so an account with no
            // link to the reference plan leaves c5ncmpte blank.
            const std::int64_t vavuv = db::ScalarInteger(dm_.MyConnection(), QStringLiteral(
                "SELECT P.COMPTE_VAVUV_ID FROM COMPTES_CG C JOIN COMPTES_REFERENCES_PLAN P ON P.COMPTE_REFERENCE_ID = "
                "C.COMPTE_REFERENCE_ID WHERE C.COMPTE_CG_ID = :c"), {{QStringLiteral("c"), m.Compte()->ID().toLongLong()}}, -1);
            if (vavuv > 0) t.Texte("c5ncmpte", QString::number(vavuv));
        }
        if (m.IsDepot()) {
            t.Texte("depotrib", ribDepot());
            t.Texte("depottype", typeDepot());
            t.Texte("sepa", sepa_ ? QStringLiteral("O") : QStringLiteral("N"));
            if (sepa_) {
                t.Texte("bic", h.CompteDepot().BIC());
                t.Texte("iban", h.CompteDepot().IBAN());
            }
        }
    }
    t.Enregistrer(dossier, QStringLiteral("FCL5.DBF"));
}

void TdmTransfertHR::ecrireNatures(const QString& dossier) {
    const THabilVavuv& h = *habilitation_;
    const QString type = h.Type().ID();
    // Fills the columns the two natures tables share. It starts the record itself, so the expenses
    // loop must call it before adding c4mont and C4NCMPTE, which land on that same line.
    const auto commun = [&](Table& t, const TNatureRegie& n) {
        t.Ligne();
        t.Texte("etsnum", h.Etablissement().ETABLISSEMENT_ID);
        t.Entier("regnum", h.NUMERO());
        t.Texte("ncmpte", n.Compte() ? n.Compte()->NUMERO() : QString());
        t.Texte("c4code", n.CODE());
        t.Texte("c4lib", n.LIBELLE());
        t.Logique("c4uti", true);
        t.Logique("c4trans", n.TRANSFERE() == QLatin1Char('O'));
    };
    const std::vector<DbfField> champs{C("etsnum", 8), N("regnum", 3), C("ncmpte", 10), C("c4code", 7),
                                       C("c4lib", 30), L("c4uti"), L("c4trans")};
    if (estAvances(type)) {
        std::vector<DbfField> depenses = champs;
        depenses.push_back(M("c4mont"));
        depenses.push_back(C("C4NCMPTE", 10));
        Table t(depenses);
        const TNaturesDepenses& natures = h.NaturesDepenses();
        for (int i = 0; i < natures.Count(); ++i) {
            const TNatureDepense& n = natures.Nature(i);
            if (n.UTILISABLE() != QLatin1Char('O')) continue;
            commun(t, n);
            t.Montant("c4mont", n.MONTANT_MAX());
            t.Texte("C4NCMPTE", n.Compte() ? n.Compte()->NUMERO() : QString());
        }
        t.Enregistrer(dossier, QStringLiteral("FCL4DEP.DBF"));
    }
    if (estRecettes(type)) {
        Table t(champs);
        const TNaturesRecettes& natures = h.NaturesRecettes();
        for (int i = 0; i < natures.Count(); ++i)
            if (natures.Nature(i).UTILISABLE() == QLatin1Char('O')) commun(t, natures.Nature(i));
        t.Enregistrer(dossier, QStringLiteral("FCL4REC.DBF"));
    }
}

void TdmTransfertHR::ecrireBanques(const QString& dossier) {
    Table villes({C("vnum", 5), C("vlib", 30), L("vtrans")});
    auto v = db::OpenStatement(dm_.MyConnection(), QStringLiteral("SELECT CODE, LIBELLE FROM VILLES_BANCAIRES ORDER BY CODE"));
    for (v->First(); !v->Eof(); v->Next()) {
        villes.Ligne();
        villes.Texte("vnum", v->Fields(0).AsString().trimmed());
        villes.Texte("vlib", v->Fields(1).AsString().trimmed());
        villes.Logique("vtrans", false);
    }
    villes.Enregistrer(dossier, QStringLiteral("FVBQE.DBF"));
    Table banques({C("bqnum", 5), C("bqlib", 30), N("bqlieu", 1), L("bqtrans")});
    auto b = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT CODE, LIBELLE, CODE_METROPOLE FROM AGENCES_BANCAIRES ORDER BY ORDRE_TRI, CODE"));
    for (b->First(); !b->Eof(); b->Next()) {
        banques.Ligne();
        banques.Texte("bqnum", b->Fields(0).AsString().trimmed());
        banques.Texte("bqlib", b->Fields(1).AsString().trimmed());
        // The position in MDTE gives the place: M is 1, D is 2, T is 3, E is 4. An unknown code
        // gives -1 and writes nothing. The empty text needs its own test because indexOf finds it
        // at 0, which would pass for M.
        const int lieu = QStringLiteral("MDTE").indexOf(b->Fields(2).AsString().trimmed());
        if (lieu >= 0 && !b->Fields(2).AsString().trimmed().isEmpty()) banques.Entier("bqlieu", lieu + 1);
        banques.Logique("bqtrans", false);
    }
    banques.Enregistrer(dossier, QStringLiteral("FBQE.DBF"));
}

void TdmTransfertHR::marquerTransfere() {
    const THabilVavuv& h = *habilitation_;
    const db::NamedValues v{{QStringLiteral("h"), h.ID().toLongLong()}};
    // Turns a lock timeout into an error that names what another user holds; other errors pass
    // through unchanged. Either way the exception ends Transferer before its commit, so the
    // updates stand or fall together.
    const auto marquer = [&](const QString& sql, const QString& libelle) {
        try {
            db::Run(dm_.MyConnection(), sql, v);
        } catch (const db::DbLockTimeout&) {
            throw EDBMAJDeadLock(libelle + QStringLiteral(" par un tiers !"));
        }
    };
    const QString type = h.Type().ID();
    if (estRecettes(type))
        marquer(QStringLiteral("UPDATE NATURES_RECETTES SET TRANSFERE = 'O' WHERE HABILITATION_VAVUV_ID = :h"),
                QStringLiteral("Natures de recettes utilisées "));
    if (estAvances(type))
        marquer(QStringLiteral("UPDATE NATURES_DEPENSES SET TRANSFERE = 'O' WHERE HABILITATION_VAVUV_ID = :h"),
                QStringLiteral("Natures de dépenses utilisées "));
    marquer(QStringLiteral("UPDATE MOYENS_REGLEMENT SET TRANSFERE = 'O' WHERE HABILITATION_VAVUV_ID = :h"),
            QStringLiteral("Moyens de règlements utilisés "));
    marquer(QStringLiteral("UPDATE HABILITATIONS_REGIES SET TRANSFERE = 'O' WHERE HABILITATION_VAVUV_ID = :h"),
            QStringLiteral("Habilitation de régie utilisée"));
}

}  // namespace qor::ledrin::cash_office_rights
