/*
 * Reads one cash office's receivables and serves them as a list, a grid dataset, a single record,
 * a printed report and an XML or dBase extraction. The list, grid and print queries are put
 * together from the same joins, a condition from conditions() and an order from ordre().
 * OuvrirImpression yields one row per due date with its remaining amount, and both Imprimer and
 * Extraire start from it, so a change there shows in the report and in the extracted files. The
 * open grid query is the one result kept between calls.
 */
#include "vavuv/receptions/cash_office_receivables.h"

#include <algorithm>

#include "framework/exceptions.h"
#include "framework/extraction_writer.h"
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_error.h"
#include "platform/dbf/dbf_table.h"
#include "vavuv/receptions/receivables_report.h"

namespace qor::vavuv::receptions {

namespace {

// lireCreance reads these sixteen columns by position, 0 to 15, and OuvrirImpression appends its
// own as 16 and 17. A column added or moved here must be followed in both places.
const QString kColonnesCreance = QStringLiteral(
    "C.CREANCE_VAVUV_ID, C.NUMERO, C.ORIGINE, COALESCE(P.PAR_VALEUR, ''), N.CODE, N.LIBELLE, C.REFERENCE, C.DEBITEUR, "
    "C.TRIMESTRE, C.ADRESSE_1, C.ADRESSE_2, C.CODE_POSTAL, C.VILLE, C.UTILISEE, C.MONTANT, C.MONTANT_REALISE");
// The text ends inside the WHERE clause so that callers can append conditions beginning with AND,
// and its :r parameter must be bound in each statement built on it. The left join keeps a
// receivable whose origin has no label in PARAMETRES, while the inner join drops one without a
// matching nature.
const QString kJointures = QStringLiteral(
    " FROM CREANCES_REGIES C JOIN NATURES_RECETTES_REGIES N ON N.NATURE_RECETTE_VAVUV_ID = C.NATURE_RECETTE_VAVUV_ID "
    "LEFT JOIN PARAMETRES P ON P.PAR_TYPE = 'ORIGINE' AND P.PAR_CODE = C.ORIGINE WHERE C.VAVUV_ID = :r");

CreanceRegie lireCreance(db::Query& q) {
    CreanceRegie c;
    c.id = q.Fields(0).AsLargeInt();
    const auto t = [&](int i) { return q.Fields(i).AsString().trimmed(); };
    c.numero = t(1);
    c.origine = t(2);
    c.origineLibelle = t(3);
    c.nature = t(4);
    c.natureLibelle = t(5);
    c.reference = t(6);
    c.debiteur = t(7);
    c.trimestre = t(8);
    c.adresse1 = t(9);
    c.adresse2 = t(10);
    c.codePostal = t(11);
    c.ville = t(12);
    c.utilisee = t(13);
    c.montant = q.Fields(14).AsCurrency();
    c.realise = q.Fields(15).AsCurrency();
    return c;
}

QString ordre(int tri) {
    switch (tri) {
        case 1: return QStringLiteral("C.REFERENCE, C.NUMERO");
        case 2: return QStringLiteral("C.NUMERO");
        default: return QStringLiteral("N.CODE, C.REFERENCE, C.NUMERO");
    }
}

// "<due date> - <quarter>" for a pupil's receivable, the due date alone otherwise.
QString dateTrimestre(const EcheanceRegie& e) {
    QString t = e.date.isValid() ? e.date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    if (e.creance.origine == QLatin1String("1")) t += QStringLiteral(" - ") + e.creance.trimestre;
    return t;
}

}  // namespace

// Works through the amounts in the order given, so the caller must pass them in date order. With
// 120 collected against 50, 50 and 50, the parts are 50, 50 and 20. There is one part per amount,
// and any surplus beyond their total is left out.
std::vector<Currency> PartsEcheances(Currency realise, const std::vector<Currency>& montants) {
    std::vector<Currency> parts;
    parts.reserve(montants.size());
    Currency reste = realise < Currency() ? Currency() : realise;
    for (const Currency& m : montants) {
        // The floor at zero gives a negative amount a part of zero; without it, reste would grow
        // when that part is subtracted.
        const Currency part = std::max(Currency(), std::min(reste, m));
        parts.push_back(part);
        reste -= part;
    }
    return parts;
}

QString LibelleOrigineExtraction(const QString& origine) {
    static const char* libelles[] = {"Elève", "Recette", "Revt.", "Rec.Ext.", "Mémoire"};
    const QString o = origine.trimmed();
    // The length is tested before at(0), which needs a non-empty string, and the range test keeps
    // the index between 0 and 4.
    if (o.size() != 1 || o.at(0) < QLatin1Char('1') || o.at(0) > QLatin1Char('5')) return QString();
    return QString::fromUtf8(libelles[o.at(0).digitValue() - 1]);
}

// Returns the text to append after kJointures and fills v with the matching parameters, so both
// must go to the same statement. Any selection other than 1 or 2 leaves the cash office as the
// only filter.
QString TdmCreancesRegisseurs::conditions(const FiltreCreances& f, db::NamedValues& v) const {
    v.push_back({QStringLiteral("r"), regie_.VAVUV_ID});
    if (f.selection == 1) {
        v.push_back({QStringLiteral("trim"), f.trimestre.isEmpty() ? QStringLiteral("0") : f.trimestre});
        return QStringLiteral(" AND C.TRIMESTRE = :trim");
    }
    if (f.selection == 2) {
        v.push_back({QStringLiteral("nat"), f.nature});
        return QStringLiteral(" AND N.CODE = :nat");
    }
    return QString();
}

std::vector<CreanceRegie> TdmCreancesRegisseurs::OuvrirListe(const FiltreCreances& filtre) {
    db::NamedValues v;
    // conditions() fills v while it builds the text, hence a step of its own: inside the argument
    // list below, its order relative to the evaluation of v would be unspecified.
    const QString where = conditions(filtre, v);
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT ") + kColonnesCreance + kJointures + where + QStringLiteral(" ORDER BY ") +
                                   ordre(filtre.tri),
                               v);
    std::vector<CreanceRegie> r;
    for (q->First(); !q->Eof(); q->Next()) r.push_back(lireCreance(*q));
    return r;
}

db::Query& TdmCreancesRegisseurs::OuvrirGrille(const FiltreCreances& filtre) {
    db::NamedValues v;
    const QString where = conditions(filtre, v);
    // The member holds the query because the caller receives a reference to it. That reference
    // lasts at most until the next call, which replaces the query and destroys the former one.
    // RESTE is computed in SQL: 100 with 30 collected gives 70, 100 with 120 collected gives 0.
    qrGrille_ = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT C.CREANCE_VAVUV_ID, C.NUMERO, COALESCE(P.PAR_VALEUR, '') AS PAR_VALEUR, N.CODE, C.REFERENCE, C.MONTANT, "
                       "CASE WHEN C.MONTANT_REALISE IS NULL THEN NULL WHEN C.MONTANT > C.MONTANT_REALISE THEN C.MONTANT - "
                       "C.MONTANT_REALISE ELSE 0 END AS RESTE, C.DEBITEUR, C.TRIMESTRE, N.LIBELLE, C.ADRESSE_1, C.ADRESSE_2, "
                       "C.CODE_POSTAL, C.VILLE") +
            kJointures + where + QStringLiteral(" ORDER BY ") + ordre(filtre.tri),
        v);
    return *qrGrille_;
}

QStringList TdmCreancesRegisseurs::Trimestres() {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT DISTINCT TRIMESTRE FROM CREANCES_REGIES WHERE VAVUV_ID = :r AND TRIMESTRE <> '0' "
                                              "ORDER BY TRIMESTRE"),
                               {{QStringLiteral("r"), regie_.VAVUV_ID}});
    QStringList r;
    for (q->First(); !q->Eof(); q->Next()) r << q->Fields(0).AsString().trimmed();
    return r;
}

std::vector<std::pair<QString, QString>> TdmCreancesRegisseurs::Natures() {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT DISTINCT N.CODE, N.LIBELLE FROM CREANCES_REGIES C JOIN NATURES_RECETTES_REGIES N "
                                              "ON N.NATURE_RECETTE_VAVUV_ID = C.NATURE_RECETTE_VAVUV_ID WHERE C.VAVUV_ID = :r "
                                              "ORDER BY N.CODE"),
                               {{QStringLiteral("r"), regie_.VAVUV_ID}});
    std::vector<std::pair<QString, QString>> r;
    for (q->First(); !q->Eof(); q->Next()) r.emplace_back(q->Fields(0).AsString().trimmed(), q->Fields(1).AsString().trimmed());
    return r;
}

// The cash office stays part of the condition, so an id that belongs to another one gives nullopt,
// as an unknown id does.
std::optional<CreanceRegie> TdmCreancesRegisseurs::Rechercher(std::int64_t id) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT ") + kColonnesCreance + kJointures + QStringLiteral(" AND C.CREANCE_VAVUV_ID = :id"),
                               {{QStringLiteral("r"), regie_.VAVUV_ID}, {QStringLiteral("id"), id}});
    if (q->IsEmpty()) return std::nullopt;
    return lireCreance(*q);
}

// The id in the second sort key settles the choice between due dates on the same day. No due date,
// or a null one, gives an invalid QDate.
QDate TdmCreancesRegisseurs::PremiereEcheance(std::int64_t id) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT DATE_ECHEANCE FROM ECHEANCES_CREANCES_REGIES WHERE CREANCE_VAVUV_ID = :id "
                                              "ORDER BY DATE_ECHEANCE, ECHEANCE_CREANCE_VAVUV_ID LIMIT 1"),
                               {{QStringLiteral("id"), id}});
    return q->IsEmpty() || q->Fields(0).IsNull() ? QDate() : q->Fields(0).AsDate();
}

int TdmCreancesRegisseurs::Atteindre(const std::vector<CreanceRegie>& liste, const QString& texte) {
    // Only the first 30 characters count. An empty text matches the first receivable, since a
    // string always starts with the empty one.
    const QString t = texte.left(30);
    for (std::size_t i = 0; i < liste.size(); ++i)
        if (liste[i].reference.startsWith(t, Qt::CaseInsensitive)) return static_cast<int>(i);
    return -1;
}

// Gives one row per due date, each carrying a full copy of its receivable. The inner join leaves
// out a receivable that has no due date.
std::vector<EcheanceRegie> TdmCreancesRegisseurs::OuvrirImpression(const FiltreCreances& filtre) {
    db::NamedValues v;
    const QString where = conditions(filtre, v);
    // kJointures already holds its WHERE clause, so the text is cut just before it to slip in the
    // due dates' join, then resumed. The date sort comes after ordre() so that the spreading below
    // meets a receivable's due dates from the earliest on.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT ") + kColonnesCreance + QStringLiteral(", E.DATE_ECHEANCE, E.MONTANT") +
                                   kJointures.left(kJointures.indexOf(QStringLiteral(" WHERE "))) +
                                   QStringLiteral(" JOIN ECHEANCES_CREANCES_REGIES E ON E.CREANCE_VAVUV_ID = C.CREANCE_VAVUV_ID") +
                                   kJointures.mid(kJointures.indexOf(QStringLiteral(" WHERE "))) + where + QStringLiteral(" ORDER BY ") +
                                   ordre(filtre.tri) + QStringLiteral(", E.DATE_ECHEANCE, E.ECHEANCE_CREANCE_VAVUV_ID"),
                               v);
    std::vector<EcheanceRegie> r;
    for (q->First(); !q->Eof(); q->Next()) {
        EcheanceRegie e;
        e.creance = lireCreance(*q);
        if (!q->Fields(16).IsNull()) e.date = q->Fields(16).AsDate();
        e.montant = q->Fields(17).AsCurrency();
        r.push_back(std::move(e));
    }
    // The collected part: spread from the first due date on for external receipts, taken whole by
    // each due date otherwise (they have one).
    for (std::size_t debut = 0; debut < r.size();) {
        // Delimits the run [debut, fin) of neighbouring rows with the same receivable id; rows
        // must be adjacent to be treated together. The first row matches itself, so fin ends
        // beyond debut and the outer loop advances.
        std::size_t fin = debut;
        while (fin < r.size() && r[fin].creance.id == r[debut].creance.id) ++fin;
        std::vector<Currency> montants;
        for (std::size_t i = debut; i < fin; ++i) montants.push_back(r[i].montant);
        const Currency realise = r[debut].creance.realise;
        if (r[debut].creance.origine == QLatin1String("4")) {
            // With 100 collected against three due dates of 60, the parts are 60, 40 and 0,
            // leaving 0, 20 and 60. parts is indexed from zero, hence i - debut.
            const auto parts = PartsEcheances(realise, montants);
            for (std::size_t i = debut; i < fin; ++i) r[i].reste = r[i].montant - parts[i - debut];
        } else {
            // Given a single amount, PartsEcheances serves as a clamp: 100 collected against 80
            // gives a part of 80 and a remainder of 0, not -20. One amount in means one part out,
            // so front() is valid.
            for (std::size_t i = debut; i < fin; ++i) r[i].reste = r[i].montant - PartsEcheances(realise, {r[i].montant}).front();
        }
        debut = fin;
    }
    return r;
}

std::unique_ptr<report::Report> TdmCreancesRegisseurs::Imprimer(const FiltreCreances& filtre, const QString& natureTexte) {
    const auto echeances = OuvrirImpression(filtre);
    if (echeances.empty()) throw EQorError(QStringLiteral("Aucune créance à imprimer."));
    std::vector<LigneRapportCreances> lignes;
    lignes.reserve(echeances.size());
    for (const EcheanceRegie& e : echeances) {
        LigneRapportCreances l;
        l.nature = e.creance.nature;
        l.origine = e.creance.origine;
        l.numero = e.creance.numero;
        l.reference = e.creance.reference;
        l.debiteur = e.creance.debiteur;
        l.trimestre = e.creance.trimestre;
        l.date = e.date;
        l.global = e.montant;
        l.reste = e.reste;
        l.utilisee = e.creance.utilisee;
        lignes.push_back(std::move(l));
    }
    OptionsRapportCreances o;
    o.colonneUtilisee = true;
    // Groups by nature need the rows of one nature side by side, which sort 0 provides by putting
    // the nature code first.
    o.groupeNature = filtre.tri == 0;
    if (filtre.selection == 1) o.sousTitre = QStringLiteral("Trimestre ") + filtre.trimestre;
    if (filtre.selection == 2) o.sousTitre = QStringLiteral("Nature de recettes ") + natureTexte;
    return CreerRapportCreances(*this, lignes, o);
}

void TdmCreancesRegisseurs::ecrireXml(const QString& chemin, const std::vector<EcheanceRegie>& lignes) {
    ExtractionEnvelope enveloppe = ExtractionEnvelope::ForModule(QStringLiteral("VAVUV"), regie_.ETABLISSEMENT_ID, ctx_.anneeExercice);
    // The file names the cash office it comes from by its régisseur.
    enveloppe.further = {{QStringLiteral("VAVUV"), regie_.REGISSEUR}};
    ExtractionDocument doc(enveloppe, QStringLiteral("LISTE DES CREANCES"), QStringLiteral("CREANCES"));
    for (const EcheanceRegie& e : lignes) {
        ExtractionElement c = doc.List().Add(QStringLiteral("CREANCE"));
        c.AddText(QStringLiteral("NUMERO"), e.creance.numero);
        c.AddText(QStringLiteral("NATURE_RECETTE"), e.creance.nature);
        c.AddText(QStringLiteral("ORIGINE"), LibelleOrigineExtraction(e.creance.origine));
        c.AddText(QStringLiteral("REFERENCE"), e.creance.reference);
        c.AddText(QStringLiteral("RESPONSABLE_OU_DEBITEUR"), e.creance.debiteur);
        c.AddText(QStringLiteral("DATE_TRIMESTRE"), dateTrimestre(e));
        c.AddText(QStringLiteral("MONTANT_DE_LA_CREANCE"), MontantToStr(e.montant));
        // Reste() concerns the whole receivable, so the same figure is repeated on each of its due
        // dates.
        c.AddText(QStringLiteral("RESTE_A_REALISER_DE_LA_CREANCE"), MontantToStr(e.creance.Reste()));
        c.AddText(QStringLiteral("UTILISE_ENCAISSEMENT"), e.creance.utilisee);
    }
    // The whole file or nothing.
    doc.Save(chemin);
}

void TdmCreancesRegisseurs::ecrireDbf(const QString& chemin, const std::vector<EcheanceRegie>& lignes) {
    using F = dbf::DbfField;
    // The position of a field in this list is the index used by the Set calls below, 0 to 11, so
    // both must change together.
    dbf::DbfTable t({F{QStringLiteral("EXERCICE"), 'N', 15, 0}, F{QStringLiteral("ETABLIS"), 'C', 8, 0},
                     F{QStringLiteral("NOM_VAVUV"), 'C', 30, 0}, F{QStringLiteral("NUMERO"), 'C', 13, 0},
                     F{QStringLiteral("NATURE"), 'C', 10, 0}, F{QStringLiteral("ORIGINE"), 'C', 30, 0},
                     F{QStringLiteral("REFERENCE"), 'C', 30, 0}, F{QStringLiteral("RESP"), 'C', 40, 0},
                     F{QStringLiteral("DATETRIM"), 'C', 30, 0}, F{QStringLiteral("MONTANTC"), 'N', 15, 3},
                     F{QStringLiteral("AREALISER"), 'N', 15, 3}, F{QStringLiteral("UTILISE"), 'C', 1, 0}},
                    dbf::DbfLevel::DBase4);
    for (const EcheanceRegie& e : lignes) {
        const int r = t.AppendRecord();
        t.SetInteger(r, 0, ctx_.anneeExercice);
        // Texts are cut to the width declared for their field. The origin label needs no cut: the
        // longest has 8 characters for a width of 30.
        t.SetString(r, 1, regie_.ETABLISSEMENT_ID.left(8));
        t.SetString(r, 2, regie_.REGISSEUR.left(30));
        t.SetString(r, 3, e.creance.numero.left(13));
        t.SetString(r, 4, e.creance.nature.left(10));
        t.SetString(r, 5, LibelleOrigineExtraction(e.creance.origine));
        t.SetString(r, 6, e.creance.reference.left(30));
        t.SetString(r, 7, e.creance.debiteur.left(40));
        t.SetString(r, 8, dateTrimestre(e).left(30));
        t.SetCurrency(r, 9, e.montant);
        t.SetCurrency(r, 10, e.creance.Reste());
        t.SetString(r, 11, e.creance.utilisee.left(1));
    }
    t.Save(chemin);
}

// Reads the rows before anything is written, so a failed read leaves the target file alone. Unlike
// Imprimer, it does not refuse an empty list and goes on to write the file.
void TdmCreancesRegisseurs::Extraire(const QString& chemin, int format, const FiltreCreances& filtre) {
    const QString impossible = QStringLiteral("Création du fichier impossible. Extraction non effectuée.");
    // Logs the detail and leaves by throwing the general message. Thrown from within a catch
    // block, that exception is not seen by the neighbouring handlers and goes to the caller.
    const auto refuser = [&](const QString& detail) {
        dm_.Log('W', QStringLiteral("ZID : ") + detail, QStringLiteral("TfrmVisuEncCreances.Extraire"));
        throw EQorError(impossible);
    };
    std::vector<EcheanceRegie> lignes;
    try {
        lignes = OuvrirImpression(filtre);
    } catch (const std::exception& e) {
        refuser(QString::fromUtf8(e.what()));
    }
    try {
        if (format == 1)
            ecrireXml(chemin, lignes);
        else
            ecrireDbf(chemin, lignes);
    } catch (const ExtractionError& e) {
        // The full disk is recognised by the exact wording of the error, so a change to that
        // wording would turn this case into the general refusal. It is thrown directly, without a
        // log entry.
        if (e.text().trimmed() == QStringLiteral("Erreur d'écriture dans le flux")) throw EQorError(QStringLiteral("Espace disque insuffisant"));
        refuser(e.text());
    } catch (const dbf::DbfError& e) {
        if (QString::fromUtf8(e.what()).trimmed() == QLatin1String("Fichier DBF invalide."))
            throw EQorError(QStringLiteral("Espace disque insuffisant"));
        refuser(QString::fromUtf8(e.what()));
    }
}

}  // namespace qor::vavuv::receptions
