#include "ledrin/receivables/history/collection_history.h"

#include <algorithm>
#include <stdexcept>

#include "framework/extraction_writer.h"
#include "framework/tools.h"
#include "platform/db/query.h"
#include "platform/dbf/dbf_table.h"
#include "platform/db/statement.h"

namespace qor::ledrin::history {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

QString sansZero(const QString& s) {
    const QString t = s.trimmed();
    return t == QLatin1String("0") ? QString() : t;
}

bool colonnePresente(TdmMain& dm, const QString& table, const QString& colonne) {
    auto q = db::OpenStatement(dm.MyConnection(),
                               QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE "
                                              "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = :t AND COLUMN_NAME = :c"),
                               {{QStringLiteral("t"), table}, {QStringLiteral("c"), colonne}});
    return q->Fields(0).AsInteger() > 0;
}

bool estAgence(const LigneHistorique& l, const QString& agence) { return l.etablissementId.trimmed() == agence.trimmed(); }

const char* const kReference = "<$$REFERENCE$$>";
const char* const kOrigine = "<$$ORIGINE$$>";

}  // namespace

QStringList LibellesSelections() {
    return {QStringLiteral("Tout"), L("Un établissement"), L("Une créance"), QStringLiteral("Un tireur"),
            QStringLiteral("Un compte de paiement"), L("Un n° chèque"), L(" < sélection avancée > ")};
}
QStringList LibellesOrigines() {
    return {QStringLiteral("Tout"), L("Elève"), QStringLiteral("Recette"), QStringLiteral("Reversement"),
            QStringLiteral("Recette externe"), L("Recette mémoire")};
}
QStringList LibellesTris() {
    return {QStringLiteral("Etablissement"), L("Numéro"), L("Référence"), QStringLiteral("Tireur"),
            QStringLiteral("Compte de paiement"), QStringLiteral("Origine"), QStringLiteral("Compte de liaison"),
            QStringLiteral("Montant")};
}

QString FicheSupport(const LigneHistorique& l, const QString& agence) {
    return sansZero(estAgence(l, agence) ? l.ficheEtablissement : l.ficheAgence);
}
QString FicheEtablissementAffichee(const LigneHistorique& l, const QString& agence) {
    return estAgence(l, agence) ? QString() : sansZero(l.ficheEtablissement);
}
QString FicheEtablissementListe(const LigneHistorique& l, const QString& agence) {
    if (!l.numeroVavuv.isEmpty() && l.numeroVavuv != QLatin1String("T.P."))
        return sansZero(QString::number(l.numeroJournal));
    return FicheEtablissementAffichee(l, agence);
}

// One kind of receipt: its table and how its columns read.
struct TdmHistoEncaissements::Source {
    const char* from;          // the receipt R and its establishment ET
    const char* id;            // the receipt's id, also the line's column naming it
    const char* colonneLigne;  // LIGNES_ENCAISSEMENTS' column
    const char* vavuv;         // history column 4
    const char* journal;       // column 14
    bool fiches;               // sheet numbers shown (not for cash-office receipts)
    bool cheque;               // has a cheque number (kind 5 keeps to these)
    const char* presence;      // "TABLE.COLUMN;..." the base must hold; empty: always there
};

namespace {

const char* const kFromComptables = "ENCAISSEMENTS_COMPTABLES R JOIN ETABLISSEMENTS ET ON ET.ETAB_ID = R.ETAB_ID";
const char* const kFromVavuv =
    "ENCAISSEMENTS_VAVUV R JOIN ETABLISSEMENTS ET ON ET.ETAB_ID = R.ETAB_ID "
    "LEFT JOIN RECEPTIONS_VAVUV RV ON RV.RECEPTION_VAVUV_ID = R.RECEPTION_VAVUV_ID "
    "LEFT JOIN HABILITATIONS_REGIES_RECETTES H ON H.HABILITATION_VAVUV_ID = RV.HABILITATION_VAVUV_ID "
    "LEFT JOIN COMPTES_CG CH ON CH.COMPTE_CG_ID = H.COMPTE_HABILITATION_ID";
const char* const kFromTp = "ENCAISSEMENTS_TP R JOIN ETABLISSEMENTS ET ON ET.ETAB_ID = R.ETAB_ID";
const char* const kFromTropPercus =
    "TROP_PERCUS R JOIN ETABLISSEMENTS ET ON ET.ETABLISSEMENT_ID = R.ETABLISSEMENT_ID";

}  // namespace

// In the order of the history's parts.
const TdmHistoEncaissements::Source kSources[] = {
    {kFromComptables, "R.ENCAISSEMENT_COMPTABLE_ID", "ENCAISSEMENT_COMPTABLE_ID", "''", "0", true, true, ""},
    {kFromVavuv, "R.ENCAISSEMENT_VAVUV_ID", "ENCAISSEMENT_VAVUV_ID", "COALESCE(CH.NUMERO, '')",
     "COALESCE(RV.NUMERO_JOURNAL, 0)", false, true,
     "ENCAISSEMENTS_VAVUV.RECEPTION_VAVUV_ID;ENCAISSEMENTS_VAVUV.DATE_VALIDATION;RECEPTIONS_VAVUV.NUMERO_JOURNAL;"
     "HABILITATIONS_REGIES_RECETTES.COMPTE_HABILITATION_ID"},
    {kFromTp, "R.ENCAISSEMENT_TP_ID", "ENCAISSEMENT_TP_ID", "'T.P.'", "0", true, false,
     "ENCAISSEMENTS_TP.DATE_VALIDATION"},
    {kFromTropPercus, "R.TROP_PERCU_ID", "TROP_PERCU_ID", "'P.O.'", "0", true, false,
     "TROP_PERCUS.DATE_VALIDATION;TROP_PERCUS.DATE_SAISIE"},
};

// The criteria's positions.
enum { crEtablissement = 0, crDate, crReference, crTireur, crOrigine, crComptePaiement, crCompteLiaison, crMontant,
       crType, crCreance };

TdmHistoEncaissements::TdmHistoEncaissements(TdmMain& dm, QStringList etablissements)
    : dm_(dm), etablissements_(std::move(etablissements)), operateurs_(CreerOperateurs()) {
    const QString etabs = QStringLiteral(
        "SELECT ETABLISSEMENT_ID, PATRONYME FROM ETABLISSEMENTS "
        "ORDER BY CASE WHEN AGENCE_ID = ETABLISSEMENT_ID THEN 0 ELSE 1 END, ETABLISSEMENT_ID");
    AjouterCritere(criteres_, QStringLiteral("Etablissement"), QStringLiteral("ET.ETABLISSEMENT_ID"), tdTexte,
                   QStringLiteral("1,2"), tsListe, etabs, QStringLiteral("#0 - #1"));
    AjouterCritere(criteres_, QStringLiteral("Date de saisie"), QStringLiteral("R.DATE_SAISIE"), tdDate,
                   QStringLiteral("1,2,5,6,7"), tsDate);
    AjouterCritere(criteres_, L("Référence"), QString::fromLatin1(kReference), tdTexte,
                   QStringLiteral("1,2,3,4,5,6,7,10"), tsListe,
                   QStringLiteral("SELECT DISTINCT COALESCE(V.REFERENCE, L.REFERENCE) FROM LIGNES_ENCAISSEMENTS L "
                                  "LEFT JOIN VERSIONS_CREANCES V ON V.VERSION_CREANCE_ID = L.VERSION_CREANCE_ID "
                                  "WHERE L.FICHE_ETAB_ID IS NOT NULL ORDER BY 1"));
    AjouterCritere(criteres_, QStringLiteral("Tireur"), QStringLiteral("R.TIREUR"), tdTexte,
                   QStringLiteral("1,2,3,4,5,6,7,10"), tsListe,
                   QStringLiteral("SELECT DISTINCT TIREUR FROM ENCAISSEMENTS_COMPTABLES WHERE DATE_VALIDATION IS NOT "
                                  "NULL ORDER BY 1"));
    AjouterCritere(criteres_, QStringLiteral("Origine"), QString::fromLatin1(kOrigine), tdTexte, QStringLiteral("1,2"),
                   tsListe,
                   QStringLiteral("SELECT PAR_VALEUR FROM PARAMETRES WHERE PAR_TYPE = 'ORIGINE' ORDER BY PAR_CODE"));
    AjouterCritere(criteres_, QStringLiteral("Compte de Paiement"), QStringLiteral("CP.NUMERO"), tdTexte,
                   QStringLiteral("1,2,3,4,5,6,7,10"), tsListe,
                   QStringLiteral("SELECT DISTINCT C.NUMERO, C.LIBELLE FROM ENCAISSEMENTS_COMPTABLES R "
                                  "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = R.COMPTE_CG_ID "
                                  "WHERE R.DATE_VALIDATION IS NOT NULL ORDER BY 1"),
                   QStringLiteral("#0 - #1"));
    AjouterCritere(criteres_, QStringLiteral("Compte de liaison"), QStringLiteral("CL.NUMERO"), tdTexte,
                   QStringLiteral("1,2,3,4,5,6,7,10"), tsListe,
                   QStringLiteral("SELECT C.NUMERO, CASE WHEN COUNT(DISTINCT C.LIBELLE) > 1 THEN '<divers libelles>' "
                                  "ELSE MIN(C.LIBELLE) END FROM LIGNES_ENCAISSEMENTS L "
                                  "LEFT JOIN VERSIONS_CREANCES V ON V.VERSION_CREANCE_ID = L.VERSION_CREANCE_ID "
                                  "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = COALESCE(V.COMPTE_CG_ID, L.COMPTE_CG_ID) "
                                  "WHERE L.FICHE_ETAB_ID IS NOT NULL GROUP BY C.NUMERO ORDER BY 1"),
                   QStringLiteral("#0 - #1"));
    AjouterCritere(criteres_, QStringLiteral("Montant"), QStringLiteral("L.MONTANT"), tdMontant,
                   QStringLiteral("1,2,5,6,7"), tsMontant);
    AjouterCritere(criteres_, QStringLiteral("Type encaissement"), QStringLiteral("PT.PAR_VALEUR"), tdTexte,
                   QStringLiteral("1,2"), tsListe,
                   QStringLiteral("SELECT PAR_VALEUR FROM PARAMETRES WHERE PAR_TYPE = 'TYPE_ENCAIS' ORDER BY PAR_CODE"));
    AjouterCritere(criteres_, L("N° Créance"), QStringLiteral("C.NUMERO"), tdTexte, QStringLiteral("1,2,3,4,5,6,7,10"),
                   tsListe,
                   QStringLiteral("SELECT DISTINCT C.NUMERO FROM CREANCES C JOIN LIGNES_ENCAISSEMENTS L "
                                  "ON L.CREANCE_ID = C.CREANCE_ID WHERE L.FICHE_ETAB_ID IS NOT NULL ORDER BY 1"));
}

// Which kinds of receipt the base holds: the cash-office and online-payment receipts and the dated
// receipts "pour ordre" come with their own programs; until their tables are there, their parts are
// left out.
const std::vector<bool>& TdmHistoEncaissements::sourcesPresentes() {
    if (presentes_) return *presentes_;
    std::vector<bool> r;
    for (const Source& s : kSources) {
        bool ok = true;
        for (const QString& exigence : QString::fromLatin1(s.presence).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            ok = ok && colonnePresente(dm_, exigence.section(QLatin1Char('.'), 0, 0), exigence.section(QLatin1Char('.'), 1));
        r.push_back(ok);
    }
    presentes_ = std::move(r);
    return *presentes_;
}

QString TdmHistoEncaissements::restriction(const QString& colonne, db::NamedValues& v) const {
    if (etablissements_.isEmpty()) return QStringLiteral("1 = 0");
    QStringList p;
    for (int i = 0; i < etablissements_.size(); ++i) {
        const QString nom = QStringLiteral("etab%1").arg(i);
        p << QLatin1Char(':') + nom;
        if (std::none_of(v.begin(), v.end(), [&](const auto& x) { return x.name == nom; }))
            v.push_back({nom, etablissements_.at(i)});
    }
    return colonne + QStringLiteral(" IN (") + p.join(QStringLiteral(", ")) + QLatin1Char(')');
}

namespace {

void lier(db::NamedValues& v, const QString& nom, const db::Value& valeur) {
    if (std::none_of(v.begin(), v.end(), [&](const auto& x) { return x.name == nom; })) v.push_back({nom, valeur});
}

}  // namespace

QString TdmHistoEncaissements::partie(const Source& s, bool avecCreance, const CriteresHisto& c,
                                      db::NamedValues& v) const {
    const QString id = QString::fromLatin1(s.id);
    QString sql = QStringLiteral("SELECT ") + id + QStringLiteral(" AS ENCAISSEMENT_ID, ET.ETABLISSEMENT_ID, ") +
                  (avecCreance ? QStringLiteral("C.NUMERO") : QStringLiteral("''")) + QStringLiteral(" AS NUMERO_CREANCE, ") +
                  QString::fromLatin1(s.vavuv) + QStringLiteral(" AS NUMERO_VAVUV, R.NUMERO, ") +
                  (s.fiches ? QStringLiteral("FA.NUMERO") : QStringLiteral("NULL")) + QStringLiteral(" AS FICHE_AGENCE, ") +
                  (s.fiches ? QStringLiteral("FE.NUMERO") : QStringLiteral("NULL")) +
                  QStringLiteral(" AS FICHE_ETAB, CL.NUMERO AS COMPTE_LIAISON, CP.NUMERO AS COMPTE_PAIEMENT, "
                                 "R.DATE_SAISIE, L.MONTANT, ") +
                  (avecCreance ? QStringLiteral("V.REFERENCE") : QStringLiteral("L.REFERENCE")) +
                  QStringLiteral(" AS REFERENCE, L.RECETTE_EXTERNE, ") + QString::fromLatin1(s.journal) +
                  QStringLiteral(" AS NUMERO_JOURNAL, L.LIBELLE_ETAT_ANNEXE, ") +
                  (avecCreance ? QStringLiteral("C.ORIGINE") : QStringLiteral("''")) +
                  QStringLiteral(" AS ORIGINE, R.COMPTE_CG_ID, R.TIREUR, L.LIGNE_ENCAISSEMENT_ID, ") +
                  (s.cheque ? QStringLiteral("R.NUMERO_CHEQUE") : QStringLiteral("''")) +
                  QStringLiteral(" AS NUMERO_CHEQUE, FE.TYPE AS TYPE_ENCAIS FROM ") + QString::fromLatin1(s.from) +
                  QStringLiteral(" JOIN LIGNES_ENCAISSEMENTS L ON L.") + QString::fromLatin1(s.colonneLigne) +
                  QStringLiteral(" = ") + id +
                  QStringLiteral(" JOIN FICHES_ENCAISSEMENTS FE ON FE.FICHE_ENCAISSEMENT_ID = L.FICHE_ETAB_ID "
                                 "JOIN PARAMETRES PT ON PT.PAR_TYPE = 'TYPE_ENCAIS' AND PT.PAR_CODE = FE.TYPE "
                                 "LEFT JOIN FICHES_ENCAISSEMENTS FA ON FA.FICHE_ENCAISSEMENT_ID = L.FICHE_AGENCE_ID "
                                 "JOIN COMPTES_CG CP ON CP.COMPTE_CG_ID = R.COMPTE_CG_ID ");
    sql += avecCreance
               ? QStringLiteral("JOIN CREANCES C ON C.CREANCE_ID = L.CREANCE_ID "
                                "JOIN VERSIONS_CREANCES V ON V.VERSION_CREANCE_ID = L.VERSION_CREANCE_ID "
                                "JOIN COMPTES_CG CL ON CL.COMPTE_CG_ID = V.COMPTE_CG_ID "
                                "JOIN PARAMETRES PO ON PO.PAR_TYPE = 'ORIGINE' AND PO.PAR_CODE = C.ORIGINE ")
               : QStringLiteral("LEFT JOIN COMPTES_CG CL ON CL.COMPTE_CG_ID = L.COMPTE_CG_ID "
                                "LEFT JOIN PARAMETRES PO ON PO.PAR_TYPE = 'ORIGINE' AND PO.PAR_CODE = L.ETAT ");
    sql += QStringLiteral("WHERE R.DATE_VALIDATION IS NOT NULL AND L.CREANCE_ID IS ") +
           (avecCreance ? QStringLiteral("NOT NULL") : QStringLiteral("NULL")) + QStringLiteral(" AND ") +
           restriction(QStringLiteral("ET.ETABLISSEMENT_ID"), v);
    // The origin: the external revenues by the line's flag, the others by the receivable's code.
    if (c.origine == ohRecetteExterne) {
        sql += QStringLiteral(" AND L.RECETTE_EXTERNE = 'O'");
    } else if (c.origine > 0) {
        sql += QStringLiteral(" AND C.ORIGINE = :ORIGINE");
        lier(v, QStringLiteral("ORIGINE"), QString::number(c.origine));
    }
    switch (c.selection) {
    case shEtablissement:
        sql += QStringLiteral(" AND ET.ETABLISSEMENT_ID = :ETABLISSEMENT_ID");
        lier(v, QStringLiteral("ETABLISSEMENT_ID"), c.valeur.isEmpty() ? QStringLiteral(" ") : c.valeur);
        break;
    case shCreance:
        sql += QStringLiteral(" AND C.NUMERO = :NUMERO_CREANCE");
        lier(v, QStringLiteral("NUMERO_CREANCE"), c.valeur);
        break;
    case shTireur:
        sql += QStringLiteral(" AND R.TIREUR = :TIREUR");
        lier(v, QStringLiteral("TIREUR"), c.valeur);
        break;
    case shComptePaiement: {
        bool ok = false;
        const long long compte = c.valeur.toLongLong(&ok);
        sql += QStringLiteral(" AND R.COMPTE_CG_ID = :COMPTE_PAIEMENT");
        lier(v, QStringLiteral("COMPTE_PAIEMENT"), ok ? db::Value(compte) : db::Value());
        break;
    }
    case shCheque:
        sql += QStringLiteral(" AND R.NUMERO_CHEQUE = :NUMERO_CHEQUE");
        lier(v, QStringLiteral("NUMERO_CHEQUE"), c.valeur);
        break;
    case shAvancee: {
        // Each condition from the criteria; the reference is the part's own, an origin of external
        // revenue is the line's flag.
        const QString externe = LibellesOrigines().at(ohRecetteExterne);
        for (int p = 0; p < static_cast<int>(c.conditions.size()); ++p) {
            const objConditionSelection& cond = c.conditions[static_cast<std::size_t>(p)];
            QString texte;
            if (cond.critere == crOrigine &&
                (cond.operateur == opEgal || cond.operateur == opDifferent) &&
                (cond.valeur1.trimmed().compare(externe, Qt::CaseInsensitive) == 0 ||
                 (cond.operateur == opDifferent && cond.valeur1.trimmed().isEmpty()))) {
                texte = cond.operateur == opEgal && !cond.valeur1.trimmed().isEmpty()
                            ? QStringLiteral("(L.RECETTE_EXTERNE = 'O')")
                            : QStringLiteral("(L.RECETTE_EXTERNE <> 'O')");
            } else {
                texte = ConditionSQL(c.conditions, criteres_, operateurs_, p);
                texte.replace(QString::fromLatin1(kReference),
                              avecCreance ? QStringLiteral("V.REFERENCE") : QStringLiteral("L.REFERENCE"));
                texte.replace(QString::fromLatin1(kOrigine), QStringLiteral("PO.PAR_VALEUR"));
            }
            sql += QStringLiteral(" AND ") + texte;
        }
        break;
    }
    default:
        break;
    }
    return sql;
}

namespace {

// The history's columns by position (1 to 21), as its parts name them.
const char* const kColonnes[] = {"ENCAISSEMENT_ID", "ETABLISSEMENT_ID", "NUMERO_CREANCE", "NUMERO_VAVUV", "NUMERO",
                                 "FICHE_AGENCE", "FICHE_ETAB", "COMPTE_LIAISON", "COMPTE_PAIEMENT", "DATE_SAISIE",
                                 "MONTANT", "REFERENCE", "RECETTE_EXTERNE", "NUMERO_JOURNAL", "LIBELLE_ETAT_ANNEXE",
                                 "ORIGINE", "COMPTE_CG_ID", "TIREUR", "LIGNE_ENCAISSEMENT_ID", "NUMERO_CHEQUE",
                                 "TYPE_ENCAIS"};

// Each sort's positions; the line's id last makes every order total.
const std::vector<int>& positions(int tri) {
    static const std::vector<int> kTris[] = {{2, 4, 5, 19},     {5, 2, 4, 19},     {12, 2, 4, 5, 19},
                                             {18, 2, 4, 5, 19}, {9, 2, 4, 5, 19},  {16, 2, 4, 5, 19},
                                             {8, 2, 4, 5, 19},  {11, 2, 4, 5, 19}};
    return kTris[tri >= 0 && tri < 8 ? tri : 0];
}

QString positionsTri(int tri) {
    QStringList r;
    for (int p : positions(tri)) r << QString::number(p);
    return r.join(QStringLiteral(", "));
}

}  // namespace

QStringList ColonnesTri(int tri) {
    QStringList r;
    for (int p : positions(tri)) r << QString::fromLatin1(kColonnes[p - 1]);
    return r;
}

QStringList TdmHistoEncaissements::parties(const CriteresHisto& c, db::NamedValues& v) {
    // Lines without receivable have no origin code nor number: a filter on either leaves them out.
    bool sansCreance = !(c.origine > 0 && c.origine != ohRecetteExterne) && c.selection != shCreance;
    if (c.selection == shAvancee)
        for (const auto& cond : c.conditions)
            if (cond.critere == crCreance) sansCreance = false;
    const auto& presentes = sourcesPresentes();
    QStringList r;
    for (std::size_t i = 0; i < std::size(kSources); ++i) {
        const Source& s = kSources[i];
        if (!presentes[i] || (c.selection == shCheque && !s.cheque)) continue;
        r << partie(s, true, c, v);
        if (sansCreance) r << partie(s, false, c, v);
    }
    return r;
}

QString TdmHistoEncaissements::TexteRequete(const CriteresHisto& c, db::NamedValues& v) {
    return parties(c, v).join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY ") + positionsTri(c.tri);
}

QString TdmHistoEncaissements::TexteRequetePage(const CriteresHisto& c, const std::vector<db::Value>& apres,
                                                int taille, db::NamedValues& v) {
    const QStringList cles = ColonnesTri(c.tri);
    if (!apres.empty() && apres.size() != static_cast<std::size_t>(cles.size()))
        throw std::invalid_argument("history page: key of another sort");
    QString ordre;
    for (const QString& k : cles) ordre += (ordre.isEmpty() ? QStringLiteral(" ORDER BY H.") : QStringLiteral(", H.")) + k;
    // After the last row held, each key NULL-safe (a NULL sorts first): k0 > v0 OR (k0 <=> v0 AND
    // k1 > v1) OR ...
    QString suite;
    if (!apres.empty()) {
        QString egal;
        QStringList termes;
        for (int i = 0; i < cles.size(); ++i) {
            const QString col = QStringLiteral("H.") + cles[i], nom = QStringLiteral(":cle%1").arg(i);
            termes << QLatin1Char('(') + egal + QLatin1Char('(') + col + QStringLiteral(" > ") + nom +
                          QStringLiteral(" OR (") + nom + QStringLiteral(" IS NULL AND ") + col +
                          QStringLiteral(" IS NOT NULL)))");
            egal += col + QStringLiteral(" <=> ") + nom + QStringLiteral(" AND ");
            v.push_back({QStringLiteral("cle%1").arg(i), apres[static_cast<std::size_t>(i)]});
        }
        suite = QStringLiteral(" WHERE ") + termes.join(QStringLiteral(" OR "));
    }
    // Each part gives its own first rows after the key, so that the server never builds nor sorts the
    // whole history for one page; the page is the first rows of these.
    const QString limite = QStringLiteral(" LIMIT ") + QString::number(std::max(1, taille));
    QStringList branches;
    for (const QString& p : parties(c, v))
        branches << QStringLiteral("(SELECT * FROM (") + p + QStringLiteral(") H") + suite + ordre + limite +
                        QLatin1Char(')');
    QString dehors = ordre;
    dehors.replace(QStringLiteral("H."), QString());
    return branches.join(QStringLiteral(" UNION ALL ")) + dehors + limite;
}

namespace {

LigneHistorique lireLigne(db::Query& q) {
    LigneHistorique l;
    l.encaissementId = q.Fields(0).AsLargeInt();
    l.etablissementId = q.Fields(1).AsString().trimmed();
    l.numeroCreance = q.Fields(2).AsString().trimmed();
    l.numeroVavuv = q.Fields(3).AsString().trimmed();
    l.numero = q.Fields(4).AsInteger();
    l.ficheAgence = q.Fields(5).IsNull() ? QString() : q.Fields(5).AsString();
    l.ficheEtablissement = q.Fields(6).IsNull() ? QString() : q.Fields(6).AsString();
    l.compteLiaison = q.Fields(7).AsString().trimmed();
    l.comptePaiement = q.Fields(8).AsString().trimmed();
    l.dateSaisie = q.Fields(9).AsDate();
    l.montant = q.Fields(10).AsCurrency();
    l.reference = q.Fields(11).AsString();
    l.recetteExterne = q.Fields(12).AsString();
    l.numeroJournal = q.Fields(13).AsInteger();
    l.libelleEtatAnnexe = q.Fields(14).AsString();
    l.origine = q.Fields(15).AsString().trimmed();
    l.compteCgId = q.Fields(16).AsLargeInt();
    l.tireur = q.Fields(17).AsString();
    l.ligneId = q.Fields(18).AsLargeInt();
    l.numeroCheque = q.Fields(19).AsString().trimmed();
    l.typeEncais = q.Fields(20).AsString().trimmed();
    return l;
}

}  // namespace

template <class F>
void TdmHistoEncaissements::lire(const CriteresHisto& c, bool instantane, const QString& sql, const db::NamedValues& v,
                                 F ligne) {
    try {
        if (instantane) dm_.RafraichirInstantane();
        auto statement = db::NewStatement(dm_.MyConnection(), sql, v);
        db::Query& q = *statement;
        if (c.selection == shAvancee) LierParametresSelection(q, c.conditions, criteres_, operateurs_);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) ligne(q);
    } catch (const std::exception& e) {
        dm_.Log('I',
                L("LEDRIN : Erreur lors de la construction de la requête de recherche des données de l'historique "
                  "des encaissements") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmHistoEncaissements.DefinirRequeteGlobale"));
        throw;
    }
}

std::vector<LigneHistorique> TdmHistoEncaissements::DefinirRequeteGlobale(const CriteresHisto& c) {
    db::NamedValues v;
    const QString sql = TexteRequete(c, v);
    std::vector<LigneHistorique> r;
    lire(c, true, sql, v, [&](db::Query& q) { r.push_back(lireLigne(q)); });
    return r;
}

PageHistorique TdmHistoEncaissements::LirePage(const CriteresHisto& c, const std::vector<db::Value>& apres,
                                               int taille) {
    db::NamedValues v;
    const QString sql = TexteRequetePage(c, apres, taille, v);
    const QStringList cles = ColonnesTri(c.tri);
    PageHistorique page;
    lire(c, apres.empty(), sql, v, [&](db::Query& q) {
        page.lignes.push_back(lireLigne(q));
        page.suite.clear();
        for (const QString& k : cles)
            page.suite.push_back(db::Value::fromVariant(q.CellValue(q.GetBookmark(), q.FindField(k)->Index())));
    });
    page.complete = static_cast<int>(page.lignes.size()) < std::max(1, taille);
    if (page.lignes.empty()) page.suite = apres;
    return page;
}

namespace {

// The lookups' failures: a fixed sentence, the error, then the error goes on.
template <class F>
auto journalise(TdmMain& dm, const char* phrase, const char* tag, F f) -> decltype(f()) {
    try {
        return f();
    } catch (const std::exception& e) {
        dm.Log('I', QString::fromUtf8(phrase) + QString::fromUtf8(e.what()), QString::fromLatin1(tag));
        throw;
    }
}

const char* const kPhrase = "LEDRIN : Erreur lors de la construction de la requête de recherche des données  pour "
                            "l'alimentation de la liste des ";

// The log's phrase for one list. Built by appending (GCC 12 warns wrongly about the bounds of a
// temporary string on `std::string(...) + "..."` once that is inlined).
std::string phrase(const char* list) {
    std::string text(kPhrase);
    text.append(list);
    return text;
}

}  // namespace

std::vector<LigneRecherche> TdmHistoEncaissements::RechercherNumeroCreances() {
    return journalise(dm_, phrase("numéros des créances.").c_str(),
                      "TdmHistoEncaissements.RechercherNumeroCreances", [this] {
                          db::NamedValues v;
                          auto q = db::OpenStatement(
                              dm_.MyConnection(),
                              QStringLiteral("SELECT DISTINCT C.CREANCE_ID, C.NUMERO, V.REFERENCE FROM CREANCES C "
                                             "JOIN LIGNES_ENCAISSEMENTS L ON L.CREANCE_ID = C.CREANCE_ID "
                                             "JOIN VERSIONS_CREANCES V ON V.VERSION_CREANCE_ID = L.VERSION_CREANCE_ID "
                                             "WHERE L.FICHE_ETAB_ID IS NOT NULL AND ") +
                                  restriction(QStringLiteral("C.ETABLISSEMENT_ID"), v) +
                                  QStringLiteral(" ORDER BY C.NUMERO"),
                              v);
                          std::vector<LigneRecherche> r;
                          for (q->First(); !q->Eof(); q->Next())
                              r.push_back({q->Fields(1).AsString().trimmed(), q->Fields(1).AsString().trimmed() +
                                                                                  QStringLiteral(" - ") +
                                                                                  q->Fields(2).AsString().trimmed()});
                          return r;
                      });
}

namespace {

// The validated receipts of the kinds present, as one derived table "R" (ETABLISSEMENT_ID,
// COMPTE_CG_ID, TIREUR, NUMERO_CHEQUE).
QString recusValides(const std::vector<bool>& presentes, bool avecCheques, bool avecPourOrdre) {
    QStringList p{QStringLiteral("SELECT ET.ETABLISSEMENT_ID, E.COMPTE_CG_ID, E.TIREUR, E.NUMERO_CHEQUE FROM "
                                 "ENCAISSEMENTS_COMPTABLES E JOIN ETABLISSEMENTS ET ON ET.ETAB_ID = E.ETAB_ID "
                                 "WHERE E.DATE_VALIDATION IS NOT NULL")};
    if (presentes[1])
        p << QStringLiteral("SELECT ET.ETABLISSEMENT_ID, E.COMPTE_CG_ID, E.TIREUR, E.NUMERO_CHEQUE FROM "
                            "ENCAISSEMENTS_VAVUV E JOIN ETABLISSEMENTS ET ON ET.ETAB_ID = E.ETAB_ID "
                            "WHERE E.DATE_VALIDATION IS NOT NULL");
    if (!avecCheques && presentes[2])
        p << QStringLiteral("SELECT ET.ETABLISSEMENT_ID, E.COMPTE_CG_ID, E.TIREUR, '' FROM ENCAISSEMENTS_TP E "
                            "JOIN ETABLISSEMENTS ET ON ET.ETAB_ID = E.ETAB_ID WHERE E.DATE_VALIDATION IS NOT NULL");
    if (!avecCheques && avecPourOrdre && presentes[3])
        p << QStringLiteral("SELECT ETABLISSEMENT_ID, COMPTE_CG_ID, TIREUR, '' FROM TROP_PERCUS "
                            "WHERE DATE_VALIDATION IS NOT NULL");
    return QStringLiteral("(") + p.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") R");
}

}  // namespace

QStringList TdmHistoEncaissements::RechercherTireurs() {
    return journalise(dm_, phrase("noms des tireurs.").c_str(), "TdmHistoEncaissements.RechercherTireurs",
                      [this] {
                          db::NamedValues v;
                          auto q = db::OpenStatement(dm_.MyConnection(),
                                                     QStringLiteral("SELECT DISTINCT R.TIREUR FROM ") +
                                                         recusValides(sourcesPresentes(), false, true) +
                                                         QStringLiteral(" WHERE R.TIREUR <> '' AND ") +
                                                         restriction(QStringLiteral("R.ETABLISSEMENT_ID"), v) +
                                                         QStringLiteral(" ORDER BY 1"),
                                                     v);
                          QStringList r;
                          for (q->First(); !q->Eof(); q->Next()) r << q->Fields(0).AsString();
                          return r;
                      });
}

std::vector<LigneRecherche> TdmHistoEncaissements::RechercherListeComptesPaiement(const QString& etablissementId) {
    return journalise(dm_, phrase("comptes de paiement.").c_str(),
                      "TdmHistoEncaissements.RechercherListeComptesPaiement", [&] {
                          dm_.RafraichirInstantane();
                          db::NamedValues v;
                          QString sql = QStringLiteral("SELECT DISTINCT C.COMPTE_CG_ID, CONCAT(C.ETABLISSEMENT_ID, ' - ', "
                                                       "TRIM(C.NUMERO)) AS COMPTE, C.LIBELLE FROM ") +
                                        recusValides(sourcesPresentes(), false, true) +
                                        QStringLiteral(" JOIN COMPTES_CG C ON C.COMPTE_CG_ID = R.COMPTE_CG_ID WHERE ") +
                                        restriction(QStringLiteral("C.ETABLISSEMENT_ID"), v);
                          if (!etablissementId.trimmed().isEmpty()) {
                              sql += QStringLiteral(" AND C.ETABLISSEMENT_ID = :etablissement");
                              v.push_back({QStringLiteral("etablissement"), etablissementId.trimmed()});
                          }
                          auto q = db::OpenStatement(dm_.MyConnection(), sql + QStringLiteral(" ORDER BY 2"), v);
                          std::vector<LigneRecherche> r;
                          for (q->First(); !q->Eof(); q->Next())
                              r.push_back({q->Fields(0).AsString(), q->Fields(1).AsString() + QStringLiteral(" - ") +
                                                                        q->Fields(2).AsString().trimmed()});
                          return r;
                      });
}

QStringList TdmHistoEncaissements::RechercherListeNumeroCheque() {
    return journalise(dm_, phrase("numéro de chéques.").c_str(),
                      "TdmHistoEncaissements.RechercherListeNumeroCheque", [this] {
                          dm_.RafraichirInstantane();
                          db::NamedValues v;
                          auto q = db::OpenStatement(dm_.MyConnection(),
                                                     QStringLiteral("SELECT DISTINCT R.NUMERO_CHEQUE FROM ") +
                                                         recusValides(sourcesPresentes(), true, false) +
                                                         QStringLiteral(" WHERE R.NUMERO_CHEQUE <> '' AND ") +
                                                         restriction(QStringLiteral("R.ETABLISSEMENT_ID"), v) +
                                                         QStringLiteral(" ORDER BY 1"),
                                                     v);
                          QStringList r;
                          for (q->First(); !q->Eof(); q->Next()) r << q->Fields(0).AsString().trimmed();
                          return r;
                      });
}

std::vector<LigneRecherche> TdmHistoEncaissements::RemplirComboEtabsYCExtrait() {
    try {
        dm_.RafraichirInstantane();
        db::NamedValues v;
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT DISTINCT ET.ETABLISSEMENT_ID, ET.PATRONYME, "
                           "CASE WHEN ET.AGENCE_ID = ET.ETABLISSEMENT_ID THEN 0 ELSE 1 END AS GROUPE FROM ") +
                recusValides(sourcesPresentes(), false, true) +
                QStringLiteral(" JOIN ETABLISSEMENTS ET ON ET.ETABLISSEMENT_ID = R.ETABLISSEMENT_ID WHERE ") +
                restriction(QStringLiteral("ET.ETABLISSEMENT_ID"), v) + QStringLiteral(" ORDER BY 3, 1"),
            v);
        std::vector<LigneRecherche> r;
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({q->Fields(0).AsString().trimmed(),
                         q->Fields(0).AsString().trimmed() + QStringLiteral(" - ") + q->Fields(1).AsString().trimmed()});
        return r;
    } catch (const std::exception& e) {
        dm_.Log('E',
                L("LEDRIN : Erreur lors de la recherche des établissements pour la liste de recherche : ") +
                    QString::fromUtf8(e.what()),
                QStringLiteral("TDmMain.RemplirComboEtabsYCExtrait"));
        throw;
    }
}

std::optional<DetailHisto> TdmHistoEncaissements::Detail(std::int64_t ligneId, const QString& numeroCreance,
                                                         const QString& typeEncais) {
    // The line read through the history's own parts, so that the detail keeps to what the list shows.
    const std::size_t kind = typeEncais == QLatin1String("FQE") ? 0 : typeEncais == QLatin1String("FE") ? 1
                           : typeEncais == QLatin1String("FQEPO") ? 3 : 2;
    if (!sourcesPresentes()[kind]) return std::nullopt;
    const Source& s = kSources[kind];
    const bool avecCreance = !numeroCreance.trimmed().isEmpty();
    db::NamedValues v;
    CriteresHisto tout;
    const QString partieSql = partie(s, avecCreance, tout, v);
    const QString sql =
        QStringLiteral("SELECT H.NUMERO, H.DATE_SAISIE, H.ETABLISSEMENT_ID, ET.PATRONYME, H.NUMERO_CREANCE, "
                       "H.REFERENCE, H.COMPTE_LIAISON, CL.LIBELLE, H.RECETTE_EXTERNE, H.MONTANT, H.TIREUR, "
                       "CP.NUMERO, CP.LIBELLE, L.EDITION_ETAT_ANNEXE, L.LIBELLE_ETAT_ANNEXE, H.NUMERO_CHEQUE, "
                       "H.FICHE_AGENCE, H.FICHE_ETAB, CP.ETABLISSEMENT_ID, H.NUMERO_VAVUV, FE.NUMERO FROM (") +
        partieSql +
        QStringLiteral(") H JOIN LIGNES_ENCAISSEMENTS L ON L.LIGNE_ENCAISSEMENT_ID = H.LIGNE_ENCAISSEMENT_ID "
                       "JOIN ETABLISSEMENTS ET ON ET.ETABLISSEMENT_ID = H.ETABLISSEMENT_ID "
                       "JOIN COMPTES_CG CP ON CP.COMPTE_CG_ID = H.COMPTE_CG_ID "
                       "LEFT JOIN COMPTES_CG CL ON CL.COMPTE_CG_ID = COALESCE((SELECT V.COMPTE_CG_ID FROM "
                       "VERSIONS_CREANCES V WHERE V.VERSION_CREANCE_ID = L.VERSION_CREANCE_ID), L.COMPTE_CG_ID) "
                       "LEFT JOIN FICHES_ENCAISSEMENTS FE ON FE.FICHE_ENCAISSEMENT_ID = L.FICHE_ETAB_ID "
                       "WHERE H.LIGNE_ENCAISSEMENT_ID = :ligne_encaissement_id");
    v.push_back({QStringLiteral("ligne_encaissement_id"), static_cast<long long>(ligneId)});
    dm_.RafraichirInstantane();
    auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
    if (q->IsEmpty()) return std::nullopt;
    DetailHisto d;
    d.numero = q->Fields(0).AsInteger();
    d.dateSaisie = q->Fields(1).AsDate();
    d.etablissementId = q->Fields(2).AsString().trimmed();
    d.patronyme = q->Fields(3).AsString().trimmed();
    d.numeroCreance = q->Fields(4).AsString().trimmed();
    d.reference = q->Fields(5).AsString().trimmed();
    d.numeroCompteLiaison = q->Fields(6).AsString().trimmed();
    d.libelleCompteLiaison = q->Fields(7).AsString().trimmed();
    d.recetteExterne = q->Fields(8).AsString().trimmed();
    d.montant = q->Fields(9).AsCurrency();
    d.tireur = q->Fields(10).AsString().trimmed();
    d.numeroComptePaiement = q->Fields(11).AsString().trimmed();
    d.libelleComptePaiement = q->Fields(12).AsString().trimmed();
    d.editionEtatAnnexe = q->Fields(13).AsString().trimmed();
    d.libelleEtatAnnexe = q->Fields(14).AsString().trimmed();
    d.numeroCheque = q->Fields(15).AsString().trimmed();
    if (kind == 1) {
        d.numeroVavuv = q->Fields(19).AsString().trimmed();
        d.ficheEcriture = sansZero(q->Fields(20).AsString());
    } else {
        d.ficheAgence = sansZero(q->Fields(16).AsString());
        d.ficheEtablissement = sansZero(q->Fields(17).AsString());
        d.support = q->Fields(18).AsString().trimmed();
    }
    return d;
}

void TdmHistoEncaissements::ExtractionExecute(const QString& fichier, const std::vector<LigneHistorique>& lignes,
                                              const QString& agence, const QString& etablissement, int exercice) {
    ExtractionDocument doc(ExtractionEnvelope::ForModule(QStringLiteral("LEDRIN"), etablissement, exercice),
                           QStringLiteral("HISTORIQUE DES ENCAISSEMENTS"), QStringLiteral("ENCAISSEMENTS"));
    for (const LigneHistorique& l : lignes) {
        ExtractionElement c = doc.List().Add(QStringLiteral("CREANCE"));
        c.AddText(QStringLiteral("ETABLISSEMENT"), l.etablissementId);
        c.AddText(QStringLiteral("ORIGINE"), l.numeroVavuv);
        c.AddText(QStringLiteral("NUMERO"), QString::number(l.numero));
        c.AddText(QStringLiteral("FQE_SUPPORT"), FicheSupport(l, agence));
        c.AddText(QStringLiteral("FQE_ETABLIS."), FicheEtablissementAffichee(l, agence));
        c.AddText(QStringLiteral("COMPTE_LIAISON"), l.compteLiaison);
        c.AddText(QStringLiteral("COMPTE_PAIEMENT"), l.comptePaiement);
        c.AddText(QStringLiteral("DATE_SAISIE"), l.dateSaisie.toString(QStringLiteral("dd/MM/yyyy")));
        c.AddText(QStringLiteral("MONTANT"), MontantToStr(l.montant));
        c.AddText(QStringLiteral("REFERENCE"), l.reference);
        c.AddText(QStringLiteral("CREANCE"), l.numeroCreance);
        c.AddText(QStringLiteral("REC.EXTERNE"), l.recetteExterne);
        c.AddText(QStringLiteral("TIREUR"), l.tireur);
        c.AddText(QStringLiteral("NCHEQUE"), l.numeroCheque);
    }
    doc.Save(fichier);
}

void TdmHistoEncaissements::ExtractionDbfExecute(const QString& fichier, const std::vector<LigneHistorique>& lignes,
                                                 const QString& agence, int exercice) {
    using F = dbf::DbfField;
    dbf::DbfTable t({F{QStringLiteral("EXERCICE"), 'N', 15, 0}, F{QStringLiteral("ETABLIS"), 'C', 8, 0},
                     F{QStringLiteral("ORIGINE"), 'C', 10, 0}, F{QStringLiteral("NUMERO"), 'N', 15, 0},
                     F{QStringLiteral("FQESUP"), 'C', 30, 0}, F{QStringLiteral("FQEETAB"), 'C', 30, 0},
                     F{QStringLiteral("CPTELIAI"), 'C', 10, 0}, F{QStringLiteral("CPTEPAI"), 'C', 10, 0},
                     F{QStringLiteral("DATE"), 'D', 8, 0}, F{QStringLiteral("MONTANT"), 'F', 15, 3},
                     F{QStringLiteral("REFERENCE"), 'C', 30, 0}, F{QStringLiteral("CREANCE"), 'C', 13, 0},
                     F{QStringLiteral("RECEXT"), 'C', 1, 0}, F{QStringLiteral("TIREUR"), 'C', 30, 0},
                     F{QStringLiteral("NCHEQUE"), 'C', 30, 0}},
                    dbf::DbfLevel::DBase4);
    for (const LigneHistorique& l : lignes) {
        const int r = t.AppendRecord();
        t.SetInteger(r, 0, exercice);
        t.SetString(r, 1, l.etablissementId.left(8));
        t.SetString(r, 2, l.numeroVavuv.left(10));
        t.SetInteger(r, 3, l.numero);
        t.SetString(r, 4, FicheSupport(l, agence).left(30));
        t.SetString(r, 5, FicheEtablissementAffichee(l, agence).left(30));
        t.SetString(r, 6, l.compteLiaison.left(10));
        t.SetString(r, 7, l.comptePaiement.left(10));
        if (l.dateSaisie.isValid()) t.SetDate(r, 8, l.dateSaisie);
        t.SetCurrency(r, 9, l.montant);
        t.SetString(r, 10, l.reference.left(30));
        t.SetString(r, 11, l.numeroCreance.left(13));
        t.SetString(r, 12, l.recetteExterne.left(1));
        t.SetString(r, 13, l.tireur.left(30));
        t.SetString(r, 14, l.numeroCheque.left(30));
    }
    // Written whole, or nothing is left at the path.
    t.Save(fichier);
}

bool ExisteEncaissements(TdmMain& dm, const QString& compteCgId) {
    bool ok = false;
    const long long id = compteCgId.trimmed().toLongLong(&ok);
    if (!ok) return false;
    auto q = db::OpenStatement(dm.MyConnection(),
                               QStringLiteral("SELECT 1 FROM ENCAISSEMENTS_COMPTABLES WHERE COMPTE_CG_ID = :compte AND "
                                              "DATE_VALIDATION IS NOT NULL LIMIT 1"),
                               {{QStringLiteral("compte"), id}});
    if (!q->IsEmpty()) return true;
    if (!colonnePresente(dm, QStringLiteral("ENCAISSEMENTS_VAVUV"), QStringLiteral("COMPTE_CG_ID"))) return false;
    return !db::OpenStatement(dm.MyConnection(),
                              QStringLiteral("SELECT 1 FROM ENCAISSEMENTS_VAVUV WHERE COMPTE_CG_ID = :compte AND "
                                             "DATE_VALIDATION IS NOT NULL LIMIT 1"),
                              {{QStringLiteral("compte"), id}})
                ->IsEmpty();
}

}  // namespace qor::ledrin::history
