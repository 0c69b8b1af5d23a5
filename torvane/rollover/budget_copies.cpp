// The budget accounting's reference data carried into the new year: suppliers with the parties paid
// for them and their customer references, supply-order references, clients and services of
// invoices for services, service codes.
#include <QSet>

#include "platform/db/statement.h"
#include "torvane/rollover/row_copy.h"
#include "torvane/rollover/year_rollover.h"

namespace qor::torvane::rollover {

namespace {

// Carries the budget side's reference rows from the previous base into the new one by filling a
// Copie per table (columns, source query, row hooks) and handing it to Copier. The supplier method
// holds state between its copies: the first gathers the identifiers carried, and the parties,
// links and client references after it are filtered on them. The supply-order method refills the
// rates before the articles that name them, and the signatories before the series. Where a source
// joins a second table, its columns get an alias here, since a name such as ETABLISSEMENT_ID
// stands in both tables.
QStringList prefixees(const QString& alias, const QStringList& colonnes) {
    QStringList r;
    for (const QString& c : colonnes) r << alias + QLatin1Char('.') + c;
    return r;
}

}  // namespace

// A supplier whose name, filled to 30 characters, ends with a slash and two digits at 28 to 30 is a
// previous year's own (its year in the name) and stays behind.
bool FournisseurDeLExercice(const QString& raisonSociale) {
    // Padding makes positions 28 to 30 exist for a short or empty name, so the at() calls below
    // stay in range; a longer name is not cut. "/24" after 27 characters gives true, while
    // "ABC/24" has its slash at position 4 and gives false.
    const QString n = raisonSociale.trimmed().leftJustified(30, QLatin1Char(' '));
    return n.at(27) == QLatin1Char('/') && n.at(28).isDigit() && n.at(29).isDigit();
}

// The numbering value of a supplier number: its digits before the check letter, 0 when not a number.
std::int64_t ValeurNumeroFournisseur(const QString& numero) {
    // "00123B" followed by spaces loses the spaces, then its last character, and gives 123.
    // "00000A" gives 0, and so does an empty number, since chop then does nothing and the
    // conversion fails.
    QString n = numero;
    while (!n.isEmpty() && n.back().isSpace()) n.chop(1);
    n.chop(1);
    bool ok = false;
    const std::int64_t v = n.toLongLong(&ok);
    return ok ? v : 0;
}

// Four copies in a fixed order: suppliers, parties, the links between them, client references.
// portes is filled by the first and read by the others, which would carry nothing if they ran
// before it.
void TdmAssistBasculement::BasculerFournisseurs() {
    QSet<std::int64_t> portes;
    std::int64_t plusGrand = 0;
    Copie f;
    f.table = QStringLiteral("FOURNISSEURS");
    // The list is split on single spaces, so each piece of the literal but the last must end with
    // one, or two column names would run together.
    f.colonnes = QStringLiteral(
        "FOURNISSEUR_ID NUMERO RAISON_SOCIALE ADRESSE1 ADRESSE2 CODE_POSTAL VILLE EMAIL CONTACT "
        "TRANSFERT_APPLICATION_EXTERNE TELEPHONE TELECOPIE DATE_MAJ DOMICILIATION RIB RIB_OK SEPA BIC IBAN "
        "MODE_PAIEMENT_ID COMMENTAIRE ALIMENTAIRE DATE_MANDAT DEMATERIALISE IDENTIFIANT").split(QLatin1Char(' '));
    // Supplier '00000A' is not copied: the new base's own row is kept and only its means of
    // payment is set, after the copy.
    f.source = QStringLiteral("SELECT %1 FROM FOURNISSEURS F WHERE F.NUMERO <> '00000A' "
                              "AND (F.VAVUV_AVANCE IS NULL OR F.VAVUV_AVANCE = '') ORDER BY F.FOURNISSEUR_ID")
                   .arg(prefixees(QStringLiteral("F"), f.colonnes).join(QStringLiteral(", ")));
    f.identifiant = QStringLiteral("FOURNISSEUR_ID");
    f.deuxCotes = {QStringLiteral("DEMATERIALISE"), QStringLiteral("IDENTIFIANT")};
    f.avant = [](Ligne& l) {
        if (FournisseurDeLExercice(l.Texte(QStringLiteral("RAISON_SOCIALE")))) return false;
        l[QStringLiteral("TRANSFERT_APPLICATION_EXTERNE")] = db::Value(QStringLiteral("N"));
        // A mandate date read with a time is cut down to its date; a null, or a value of another
        // type, gives no pointer and stays as it is.
        db::Value& mandat = l[QStringLiteral("DATE_MANDAT")];
        if (const auto* d = mandat.get<QDateTime>()) mandat = db::Value(d->date());
        return true;
    };
    // The flag is not used: each row reported here joins portes and may raise plusGrand. Numbers
    // 00107A then 00041C leave it at 107.
    f.apres = [&](const Ligne& l, bool) {
        portes.insert(l.Entier(QStringLiteral("FOURNISSEUR_ID")));
        plusGrand = std::max(plusGrand, ValeurNumeroFournisseur(l.Texte(QStringLiteral("NUMERO"))));
    };
    f.parLots = true;
    Copier(Ancienne(), Nouvelle(), f, MaxIdCopie);

    db::Run(Nouvelle(), QStringLiteral("UPDATE FOURNISSEURS SET MODE_PAIEMENT_ID = 8 WHERE NUMERO = '00000A'"));
    // The new year's supplier numbering is given the highest number among the suppliers carried,
    // not among all those of the previous year.
    db::Run(Nouvelle(), QStringLiteral("INSERT INTO gen_numero_fournisseur (ID) VALUES (:id)"),
            {{QStringLiteral("id"), static_cast<long long>(plusGrand)}});

    // The parties paid for a carried supplier, each once, then their links.
    QSet<std::int64_t> tiersPortes;
    {
        // A party is wanted as soon as one of its suppliers was carried. Party 7 linked to
        // suppliers 3 and 5 is kept once in the set if both came over, still kept if only 5 did,
        // and left behind if neither did. The join drops links whose party has no row.
        auto q = db::OpenStatement(Ancienne(), QStringLiteral("SELECT R.TIERS_ID, R.FOURNISSEUR_ID FROM RECOUVRE R "
                                                              "JOIN TIERS T ON T.TIERS_ID = R.TIERS_ID"));
        for (q->First(); !q->Eof(); q->Next())
            if (portes.contains(q->Fields(1).AsLargeInt())) tiersPortes.insert(q->Fields(0).AsLargeInt());
    }
    Copie t;
    t.table = QStringLiteral("TIERS");
    t.colonnes = {QStringLiteral("TIERS_ID"), QStringLiteral("RAISON_SOCIALE"), QStringLiteral("VILLE")};
    t.source = QStringLiteral("SELECT TIERS_ID, RAISON_SOCIALE, VILLE FROM TIERS ORDER BY TIERS_ID");
    t.identifiant = QStringLiteral("TIERS_ID");
    // The query reads the whole table; the choice is made here, so tiersPortes must be complete
    // before the copy starts.
    t.avant = [&](Ligne& l) { return tiersPortes.contains(l.Entier(QStringLiteral("TIERS_ID"))); };
    t.parLots = true;
    Copier(Ancienne(), Nouvelle(), t, MaxIdCopie);

    Copie r;
    r.table = QStringLiteral("RECOUVRE");
    r.colonnes = QStringLiteral("TIERS_ID FOURNISSEUR_ID MODE_PAIEMENT_ID DOMICILIATION RIB RIB_OK SEPA BIC IBAN")
                     .split(QLatin1Char(' '));
    r.source = QStringLiteral("SELECT %1 FROM RECOUVRE R ORDER BY R.FOURNISSEUR_ID, R.TIERS_ID")
                   .arg(prefixees(QStringLiteral("R"), r.colonnes).join(QStringLiteral(", ")));
    r.ignorees = {1452};
    // Both ends are tested because a carried party may also be linked to a supplier that stayed:
    // with 3 carried and 5 not, link 7-3 passes and link 7-5 is refused.
    r.avant = [&](Ligne& l) {
        return portes.contains(l.Entier(QStringLiteral("FOURNISSEUR_ID"))) &&
               tiersPortes.contains(l.Entier(QStringLiteral("TIERS_ID")));
    };
    r.parLots = true;
    Copier(Ancienne(), Nouvelle(), r, MaxIdCopie);

    Copie ref;
    ref.table = QStringLiteral("FOURNISSEUR_TRAVAILLE_AVEC");
    ref.colonnes = {QStringLiteral("FOURNISSEUR_ID"), QStringLiteral("ETABLISSEMENT_ID"), QStringLiteral("NUMERO"),
                    QStringLiteral("REFERENCE_CLIENT")};
    ref.source = QStringLiteral("SELECT W.FOURNISSEUR_ID, W.ETABLISSEMENT_ID, W.NUMERO, W.REFERENCE_CLIENT "
                                "FROM FOURNISSEUR_TRAVAILLE_AVEC W JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = W.FOURNISSEUR_ID "
                                "WHERE W.REFERENCE_CLIENT IS NOT NULL AND W.REFERENCE_CLIENT <> '' AND F.NUMERO <> '00000A' "
                                "ORDER BY W.FOURNISSEUR_ID, W.ETABLISSEMENT_ID");
    ref.ignorees = {1452};
    // The table has no key to the establishments: one the new base lacks is skipped here, not left
    // dangling.
    ref.avant = [&](Ligne& l) {
        // The supplier is tested first, so the new base is queried only for rows that could still
        // be carried.
        return portes.contains(l.Entier(QStringLiteral("FOURNISSEUR_ID"))) &&
               db::Exists(Nouvelle(), QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
                          {{QStringLiteral("e"), l.Texte(QStringLiteral("ETABLISSEMENT_ID"))}});
    };
    Copier(Ancienne(), Nouvelle(), ref, MaxIdCopie);
}

// The small tables come first because the later ones name their rows: SERIES holds two signatory
// identifiers and ARTICLES a TVA_ID.
void TdmAssistBasculement::BasculerReferencesCommandes() {
    // The new base's rates give way to the previous year's, which come with their identifiers, so
    // the TVA_ID of the copied articles keeps its meaning.
    db::Run(Nouvelle(), QStringLiteral("DELETE FROM TVA"));
    struct Simple {
        const char* table;
        const char* colonnes;
        std::set<unsigned> ignorees;
    };
    // The first column of each list must be the identifier: the loop takes it as identifiant and
    // sorts on it with ORDER BY 1.
    const std::vector<Simple> simples = {{"DESTINATAIRES", "DESTINATAIRE_ID LIBELLE", {1062}},
                                         {"MESSAGES", "MESSAGE_ID LIBELLE", {1062}},
                                         {"POINTS_LIVRAISON", "POINT_LIVRAISON_ID LIBELLE", {1062}},
                                         {"SIGNATAIRES", "SIGNATAIRE_ID NOM GRADE", {1062}},
                                         {"TVA", "TVA_ID TAUX", {}}};
    for (const Simple& s : simples) {
        Copie c;
        c.table = QString::fromLatin1(s.table);
        c.colonnes = QString::fromLatin1(s.colonnes).split(QLatin1Char(' '));
        c.source = QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(c.colonnes.join(QStringLiteral(", ")), c.table);
        c.identifiant = c.colonnes.first();
        c.ignorees = s.ignorees;
        Copier(Ancienne(), Nouvelle(), c, MaxIdCopie);
    }
    Copie series;
    series.table = QStringLiteral("SERIES");
    series.colonnes = QStringLiteral("SERIE_ID ETABLISSEMENT_ID SIGNATAIRE1_ID CODE LIBELLE ENGAGEMENT NB_EXEMPLAIRES "
                                     "DATE_LIVRAISON SIGNATAIRE2_ID").split(QLatin1Char(' '));
    // Only series of establishments flagged COMPTA_BUD in the previous base are read; the inner
    // join also drops a series whose establishment has no row there.
    series.source = QStringLiteral("SELECT %1 FROM SERIES S JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = S.ETABLISSEMENT_ID "
                                   "WHERE E.COMPTA_BUD = 'O' ORDER BY S.SERIE_ID")
                        .arg(prefixees(QStringLiteral("S"), series.colonnes).join(QStringLiteral(", ")));
    series.identifiant = QStringLiteral("SERIE_ID");
    series.ignorees = {1062, 1452};
    Copier(Ancienne(), Nouvelle(), series, MaxIdCopie);

    Copie articles;
    articles.table = QStringLiteral("ARTICLES");
    articles.colonnes = QStringLiteral("ARTICLE_ID TVA_ID LIBELLE REFERENCE UNITE PRIX_UNITAIRE").split(QLatin1Char(' '));
    articles.source = QStringLiteral("SELECT %1 FROM ARTICLES ORDER BY ARTICLE_ID").arg(articles.colonnes.join(QStringLiteral(", ")));
    articles.identifiant = QStringLiteral("ARTICLE_ID");
    articles.ignorees = {1062};
    Copier(Ancienne(), Nouvelle(), articles, MaxIdCopie);
}

// Two independent copies that leave temporary rows behind. UPPER accepts "n" as well as "N", and a
// null TEMPORAIRE fails the comparison, so such a row is not carried either.
void TdmAssistBasculement::BasculerClientsPrestations() {
    Copie clients;
    clients.table = QStringLiteral("CLIENTS_MEMOIRE");
    clients.colonnes = QStringLiteral("CLIENT_MEMOIRE_ID ETABLISSEMENT_ID NOM REFERENCE ADRESSE CODE_POSTAL VILLE TELECOPIE "
                                      "TELEPHONE CORRESPONDANT TEMPORAIRE DEMATERIALISE IDENTIFIANT").split(QLatin1Char(' '));
    clients.source = QStringLiteral("SELECT %1 FROM CLIENTS_MEMOIRE WHERE UPPER(TEMPORAIRE) = 'N' ORDER BY CLIENT_MEMOIRE_ID")
                         .arg(clients.colonnes.join(QStringLiteral(", ")));
    clients.identifiant = QStringLiteral("CLIENT_MEMOIRE_ID");
    clients.deuxCotes = {QStringLiteral("DEMATERIALISE"), QStringLiteral("IDENTIFIANT")};
    Copier(Ancienne(), Nouvelle(), clients, MaxIdCopie);

    Copie prestations;
    prestations.table = QStringLiteral("PRESTATIONS");
    prestations.colonnes = QStringLiteral("PRESTATION_ID NOM COUT_UNITAIRE CONDITIONNEMENT TEMPORAIRE").split(QLatin1Char(' '));
    prestations.source = QStringLiteral("SELECT %1 FROM PRESTATIONS WHERE UPPER(TEMPORAIRE) = 'N' ORDER BY PRESTATION_ID")
                             .arg(prestations.colonnes.join(QStringLiteral(", ")));
    prestations.identifiant = QStringLiteral("PRESTATION_ID");
    prestations.ignorees = {1062};
    Copier(Ancienne(), Nouvelle(), prestations, MaxIdCopie);
}

// The table is emptied, then refilled from the previous base. As the refill is limited to
// establishments flagged COMPTA_BUD there, codes the new base held for other establishments are
// gone afterwards.
void TdmAssistBasculement::BasculerCodesServices() {
    db::Run(Nouvelle(), QStringLiteral("DELETE FROM CODES_SERVICES"));
    Copie codes;
    codes.table = QStringLiteral("CODES_SERVICES");
    codes.colonnes = {QStringLiteral("CODE_SERVICE_ID"), QStringLiteral("CODE_SERVICE"), QStringLiteral("LIBELLE_SERVICE"),
                      QStringLiteral("ETABLISSEMENT_ID")};
    codes.source = QStringLiteral("SELECT %1 FROM CODES_SERVICES C JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID "
                                  "WHERE E.COMPTA_BUD = 'O' ORDER BY C.CODE_SERVICE_ID")
                      .arg(prefixees(QStringLiteral("C"), codes.colonnes).join(QStringLiteral(", ")));
    codes.identifiant = QStringLiteral("CODE_SERVICE_ID");
    codes.blancsGardes = {QStringLiteral("CODE_SERVICE"), QStringLiteral("LIBELLE_SERVICE"), QStringLiteral("ETABLISSEMENT_ID")};
    Copier(Ancienne(), Nouvelle(), codes, MaxIdCopie);
}

}  // namespace qor::torvane::rollover
