/*
 * Reads debtors with their pupils and lays them out as three prints: cards, lines and overall
 * amounts. LireImpression fills one vector in the list's order, each debtor holding his pupils,
 * and the three report builders work from that vector without going back to the database. Each
 * builder turns the debtors into rows of a table source, hands the source to a new report, then
 * places bands whose fields name the source's columns. A column's name, its position in the row
 * and the field that shows it must therefore change together.
 */
#include "ledrin/direct_debits/debtors/debtor_prints.h"

#include <map>

#include "framework/bank_identifiers.h"
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::direct_debits::debtors {

using report::Band;
using report::BandKind;

namespace {
// Titles are kept as UTF-8 bytes, some of them in `const char*` tables where QStringLiteral cannot
// be used, so accents depend on this conversion.
QString L(const char* s) { return QString::fromUtf8(s); }
const QString kDate = QStringLiteral("dd/MM/yyyy");
QString date(const QDate& d) { return d.isValid() ? d.toString(kDate) : QString(); }
QString blancSiZero(Currency c) { return c.isZero() ? QString() : MontantToStr(c); }
// The start date is shown only for a debtor who is OK: "OUI à partir du : 01/09/2018" with a valid
// date, plain "OUI" without one, and "NON" whatever the date holds.
QString okTexte(const DebiteurImprime& d) {
    return d.ok ? QStringLiteral("OUI") + (d.debutPrelev.isValid() ? QStringLiteral(" à partir du : ") + date(d.debutPrelev) : QString())
                : QStringLiteral("NON");
}
QString iban(const QString& i) { return i.isEmpty() ? QString() : FormaterIBAN(i); }
}  // namespace

// Works in two passes: the debtors first, then the pupils of all of them in one query, attached
// through `rang`. An empty `ids` means no restriction, so the whole filtered list is read, not an
// empty one. When ids are given they narrow the filter and do not replace it: a debtor outside
// `selection` stays out even if his id is listed.
std::vector<DebiteurImprime> LireImpression(TdmDebiteurs& debiteurs, TdmMain& dm, const QString& etablissement, int selection,
                                            const QString& valeur, int tri, const std::vector<std::int64_t>& ids) {
    // Not const, because InCondition is given `r.valeurs` to hold the values of its ids beside
    // those of the filter. This has to be done before the statement is opened with them.
    RequeteListe r = ComposerListe(etablissement, selection, valeur, tri);
    QString condition = r.condition;
    if (!ids.empty()) condition += QStringLiteral(" AND ") + db::InCondition(QStringLiteral("D.DEBITEUR_ID"), QStringLiteral("ids"), ids, r.valeurs);
    // The added columns follow ComposerListe's eleven (positions 0 to 10), so D.ADRESSE_1 is 11
    // and E.CATEGORIE_REVENU is 25. They are read by position below: a column added to
    // ComposerListe or inserted here shifts every number after it. The holder's name comes from
    // the mandate when it has one, else from the debtor.
    auto q = db::OpenStatement(
        dm.MyConnection(),
        QStringLiteral("SELECT ") + r.colonnes +
            QStringLiteral(", D.ADRESSE_1, D.ADRESSE_2, D.CODE_POSTAL, D.VILLE, D.DEBUT_PRELEV, COALESCE(M.TITULAIRE_COMPTE, "
                           "D.TITULAIRE_COMPTE), M.BIC, M.IBAN, M.RUM, D.DATE_ECHEANCIER, D.DATE_MAJ, D.VERSE, D.UTILISE, D.DEGAGE, "
                           "E.CATEGORIE_REVENU FROM ") +
            r.jointures + QStringLiteral(" WHERE ") + condition + QStringLiteral(" ORDER BY ") + r.ordre + QStringLiteral(", D.DEBITEUR_ID"),
        r.valeurs);
    std::vector<DebiteurImprime> lus;
    // Position in `lus` by debtor id. Positions are kept rather than pointers, since the vector
    // may move its elements as it grows.
    std::map<std::int64_t, std::size_t> rang;
    // Reads the list's own columns by name, so their order does not matter here; NULL becomes an
    // empty string and surrounding spaces go.
    const auto t = [&](const char* c) {
        const auto& f = q->FieldByName(QString::fromLatin1(c));
        return f.IsNull() ? QString() : f.AsString().trimmed();
    };
    // A NULL date becomes an invalid QDate, which `date` later prints as nothing.
    const auto jour = [&](int i) { return q->Fields(i).IsNull() ? QDate() : q->Fields(i).AsDate(); };
    const auto texte = [&](int i) { return q->Fields(i).IsNull() ? QString() : q->Fields(i).AsString().trimmed(); };
    for (q->First(); !q->Eof(); q->Next()) {
        DebiteurImprime d;
        d.id = q->FieldByName(QStringLiteral("DEBITEUR_ID")).AsLargeInt();
        d.numero = t("NUMERO");
        d.nom = t("NOM");
        d.prenom = t("PRENOM");
        d.etablissement = t("ETABLISSEMENT_ID");
        d.patronyme = t("PATRONYME");
        d.ok = t("OK_POUR_PRELEVER").toUpper() == QLatin1String("O");
        d.montantEcheancier = q->FieldByName(QStringLiteral("MONTANT_ECHEANCIER")).AsCurrency();
        d.avancesExAnt = q->FieldByName(QStringLiteral("AVANCES_EX_ANT")).AsCurrency();
        // The columns added after the list's eleven.
        d.adresse1 = texte(11);
        d.adresse2 = texte(12);
        d.codePostal = texte(13);
        d.ville = texte(14);
        d.debutPrelev = jour(15);
        d.titulaire = texte(16);
        d.bic = texte(17);
        d.iban = texte(18);
        d.rum = texte(19);
        d.dateEcheancier = jour(20);
        d.dateMaj = jour(21);
        d.verse = q->Fields(22).AsCurrency();
        d.utilise = q->Fields(23).AsCurrency();
        d.degage = q->Fields(24).AsCurrency();
        d.categories = texte(25) == QLatin1String("O");
        // Asked once per debtor, inside the loop: the time taken grows with the length of the
        // list.
        d.totalCreances = debiteurs.ResteARealiserDebiteur(d.id, d.etablissement);
        // Must come before the push_back: the current size is the index the debtor is about to
        // take. With two debtors read, the third gets 2.
        rang[d.id] = lus.size();
        lus.push_back(std::move(d));
    }
    // Leaves before the pupils' query, which would otherwise be built on an empty list of ids.
    if (lus.empty()) return lus;
    std::vector<std::int64_t> tous;
    for (const auto& d : lus) tous.push_back(d.id);
    db::NamedValues v;
    const QString in = db::InCondition(QStringLiteral("EL.DEBITEUR_ID"), QStringLiteral("d"), tous, v);
    // The LEFT JOINs keep a pupil who has no quality, category or tariff. The quality falls back
    // from its short label to its raw id, then to an empty text. A tariff needs establishment,
    // quality and category all equal; a NULL in any of them matches nothing and leaves MONTANT
    // NULL.
    auto e = db::OpenStatement(dm.MyConnection(),
                               QStringLiteral("SELECT EL.DEBITEUR_ID, EL.NUMERO, CONCAT(COALESCE(EL.NOM, ''), ' ', COALESCE(EL.PRENOM, "
                                              "'')), COALESCE(Q.LIBELLE_COURT, EL.QUALITE_ELEVE_ID, ''), COALESCE(C.CODE, ''), "
                                              "T.MONTANT FROM ELEVES EL LEFT JOIN QUALITES_ELEVES Q ON Q.QUALITE_ELEVE_ID = "
                                              "EL.QUALITE_ELEVE_ID LEFT JOIN CATEGORIES_REVENUS C ON C.CATEGORIE_REVENU_ID = "
                                              "EL.CATEGORIE_REVENU_ID LEFT JOIN TARIFS_PRELEVEMENTS T ON T.ETABLISSEMENT_ID = "
                                              "EL.ETABLISSEMENT_ID AND T.QUALITE_ELEVE_ID = EL.QUALITE_ELEVE_ID AND "
                                              "T.CATEGORIE_REVENU_ID = EL.CATEGORIE_REVENU_ID WHERE ") +
                                   in + QStringLiteral(" ORDER BY EL.DEBITEUR_ID, EL.NUMERO"),
                               v);
    for (e->First(); !e->Eof(); e->Next()) {
        EleveImprime el;
        el.numero = e->Fields(1).AsString().trimmed();
        el.nom = e->Fields(2).AsString().trimmed();
        el.qualite = e->Fields(3).AsString().trimmed();
        el.categorie = e->Fields(4).AsString().trimmed();
        // Kept apart from the amount so that a tariff of zero is printed as an amount and a
        // missing one is left blank.
        el.tarifConnu = !e->Fields(5).IsNull();
        if (el.tarifConnu) el.tarif = e->Fields(5).AsCurrency();
        // `at` finds an entry for each row, because the query was limited to the ids that filled
        // `rang`. Pupils are appended in the query's order, by NUMERO within a debtor.
        lus[rang.at(e->Fields(0).AsLargeInt())].eleves.push_back(std::move(el));
    }
    return lus;
}

// Gives the ids in the order LireImpression prints them: both sort by `r.ordre`, then by
// D.DEBITEUR_ID.
std::vector<std::int64_t> IdsListe(TdmMain& dm, const QString& etablissement, int selection, const QString& valeur, int tri) {
    const RequeteListe r = ComposerListe(etablissement, selection, valeur, tri);
    auto q = db::OpenStatement(dm.MyConnection(),
                               QStringLiteral("SELECT ") + r.colonnes + QStringLiteral(" FROM ") + r.jointures + QStringLiteral(" WHERE ") +
                                   r.condition + QStringLiteral(" ORDER BY ") + r.ordre + QStringLiteral(", D.DEBITEUR_ID"),
                               r.valeurs);
    std::vector<std::int64_t> ids;
    // The id is taken as column 0, so ComposerListe's columns must keep it first.
    for (q->First(); !q->Eof(); q->Next()) ids.push_back(q->Fields(0).AsLargeInt());
    return ids;
}

// Kinds 5 to 9 are those that ValeursSelection offers values for; 1 to 4 stand alone and ignore
// `valeur`.
QString LibelleFiltre(int selection, const QString& valeur, bool selectionnes) {
    // A hand-made selection hides the filter it was made under, whatever the kind.
    if (selectionnes) return L("Débiteurs sélectionnés");
    switch (selection) {
    case 1: return L("Débiteurs OK pour prélèvement");
    case 2: return L("Débiteurs pas OK pour prélèvement");
    case 3: return L("Prélèvements effectués");
    case 4: return L("Débiteurs dont le total de l'avance est positif");
    case 5: return L("Pour le titulaire ") + valeur;
    case 6: return L("Pour l'élève ") + valeur;
    // `valeur` is printed as received. For this kind ValeursSelection returns the debtor's number
    // as `texte` and his id as `valeur`, so the caller's choice between them decides what the
    // reader sees.
    case 7: return L("Pour le débiteur ") + valeur;
    case 8: return L("Pour la RUM ") + valeur;
    case 9: return L("Pour l'IBAN ") + valeur;
    default: return QStringLiteral("Tout");
    }
}

namespace {

// Common start of the three prints. The source is moved in, and with it its ownership, so callers
// add all their rows beforehand; their own pointer is empty afterwards.
std::unique_ptr<report::Report> nouvelEtat(const QString& apercu, std::unique_ptr<report::TableDataSource> source) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(apercu);
    r->setDocumentName(QStringLiteral("Debiteurs"));
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::move(source));
    return r;
}

}  // namespace

// One card per debtor, with his pupils beneath. The debtor's thirteen values are repeated on each
// of his rows and shown once, in the header of a group on DEBITEUR; the detail band shows the five
// pupil values.
std::unique_ptr<report::Report> CreerEtatFiches(const TEntetePage& entete, const std::vector<DebiteurImprime>& debiteurs) {
    // The order is that of the values in a row: thirteen from `carte`, DEBITEUR to ECH, then the
    // five E_ ones added by `ajouter`.
    const QStringList champs{QStringLiteral("DEBITEUR"), QStringLiteral("ETAB"),     QStringLiteral("NUMERO"), QStringLiteral("MAJ"),
                             QStringLiteral("NOM"),      QStringLiteral("PRENOM"),   QStringLiteral("ADR1"),   QStringLiteral("ADR2"),
                             QStringLiteral("VILLE"),    QStringLiteral("OK"),       QStringLiteral("BANQUE"), QStringLiteral("RUM"),
                             QStringLiteral("ECH"),      QStringLiteral("E_NUMERO"), QStringLiteral("E_NOM"),  QStringLiteral("E_QUALITE"),
                             QStringLiteral("E_CATEGORIE"), QStringLiteral("E_TARIF")};
    auto source = std::make_unique<report::TableDataSource>(champs);
    // The layout is fixed once for the whole print, so the first debtor decides whether the
    // category column exists. This fits a list of one establishment, which is what the selection's
    // filter takes.
    const bool categories = !debiteurs.empty() && debiteurs.front().categories;
    for (const auto& d : debiteurs) {
        // Starts with the id, which is not printed: it is the group's key, and keeps apart two
        // debtors who share a number or a name. In the bank line, trimming after the join removes
        // the separators left at the ends, so a debtor without bank details shows only the label.
        const std::vector<QVariant> carte{
            QString::number(d.id),
            QStringLiteral("Etablissement : ") + d.etablissement + QStringLiteral(" - ") + d.patronyme,
            L("Numéro : ") + d.numero,
            L("Mise à jour : ") + date(d.dateMaj),
            QStringLiteral("Nom : ") + d.nom,
            L("Prénom : ") + d.prenom,
            QStringLiteral("Adresse : ") + d.adresse1,
            d.adresse2,
            (d.codePostal + QLatin1Char(' ') + d.ville).trimmed(),
            L("OK pour prélèvement : ") + okTexte(d),
            L("Coordonnées bancaires : ") + QStringList{d.titulaire, d.bic, iban(d.iban)}.join(QStringLiteral("   ")).trimmed(),
            QStringLiteral("RUM : ") + d.rum,
            L("Echéancier :   Date : ") + date(d.dateEcheancier) + QStringLiteral("   Montant : ") + MontantToStr(d.montantEcheancier)};
        // Null stands for a debtor without pupils: the five pupil values are then empty strings,
        // which keeps the row at eighteen values.
        const auto ajouter = [&](const EleveImprime* e) {
            std::vector<QVariant> row = carte;
            row.insert(row.end(), {e ? e->numero : QString(), e ? e->nom : QString(), e ? e->qualite : QString(),
                                   e ? e->categorie : QString(), e && e->tarifConnu ? MontantToStr(e->tarif) : QString()});
            source->addRow(row);
        };
        // Without this row the debtor would have none in the source, and his card would not be
        // printed. Three pupils give three rows, no pupil gives one.
        if (d.eleves.empty()) ajouter(nullptr);
        for (const auto& e : d.eleves) ajouter(&e);
    }
    auto r = nouvelEtat(L("Aperçu avant impression des débiteurs en fiches"), std::move(source));
    AjouterEntetePage(*r, entete, QString(), QStringLiteral("Exercice : "), TStyleEntete::AcademieDeNomVilleCode);
    // A group changes when its key does, so a debtor's rows must follow one another; the loop
    // above adds them in one run.
    report::Group& g = r->addGroup(QStringLiteral("debiteur"), QStringLiteral("DEBITEUR"));
    g.setKeepTogether(true);
    Band& h = g.header();
    h.addLine(QLineF(0, 0.5, 190, 0.5));
    h.addField(QStringLiteral("ETAB"), QRectF(0, 2, 120, 4)).setBold(true);
    h.addField(QStringLiteral("NUMERO"), QRectF(0, 7, 60, 4)).setBold(true);
    h.addField(QStringLiteral("MAJ"), QRectF(120, 7, 70, 4));
    h.addField(QStringLiteral("NOM"), QRectF(0, 12, 95, 4));
    h.addField(QStringLiteral("PRENOM"), QRectF(95, 12, 95, 4));
    h.addField(QStringLiteral("ADR1"), QRectF(0, 17, 190, 4));
    // The second address line and the town are indented to 17, past the "Adresse : " label that
    // ADR1 carries in its own text.
    h.addField(QStringLiteral("ADR2"), QRectF(17, 21, 170, 4));
    h.addField(QStringLiteral("VILLE"), QRectF(17, 25, 170, 4));
    h.addField(QStringLiteral("OK"), QRectF(0, 30, 190, 4));
    h.addField(QStringLiteral("BANQUE"), QRectF(0, 35, 190, 4));
    h.addField(QStringLiteral("RUM"), QRectF(0, 40, 190, 4));
    h.addField(QStringLiteral("ECH"), QRectF(0, 45, 190, 4));
    h.addText(QStringLiteral("Commentaire :"), QRectF(0, 50, 60, 4));
    // The pupils' columns; without categories the quality takes the category's place.
    const double xQualite = categories ? 100 : 135;
    // A title longer than its column takes a second line ("Montant / prélèvement").
    const auto titre = [&h](const QString& texte, double x, double largeur) {
        auto& t = h.addText(texte, QRectF(x, 56, largeur, 8));
        t.setBold(true);
        t.setWordWrap(true);
    };
    titre(L("Numéro"), 10, 20);
    titre(QStringLiteral("Nom"), 32, 66);
    titre(L("Qualité"), xQualite, 30);
    if (categories) titre(L("Catégorie de revenus"), 135, 24);
    titre(L("Montant prélèvement"), 160, 30);
    // Holds the titles, which end at 64 (56 + 8). Moving them down means raising this height as
    // well.
    h.setHeight(65);
    g.footer().setHeight(4);
    Band& d = r->addBand(BandKind::Detail);
    // Positions and widths repeat those of the titles above, `xQualite` included, so that values
    // stand under their titles; the amount is aligned right within its column.
    d.addField(QStringLiteral("E_NUMERO"), QRectF(10, 0, 20, 4));
    d.addField(QStringLiteral("E_NOM"), QRectF(32, 0, 66, 4));
    d.addField(QStringLiteral("E_QUALITE"), QRectF(xQualite, 0, 30, 4));
    if (categories) d.addField(QStringLiteral("E_CATEGORIE"), QRectF(135, 0, 24, 4));
    d.addField(QStringLiteral("E_TARIF"), QRectF(160, 0, 30, 4)).setAlignment(Qt::AlignRight | Qt::AlignTop);
    d.setHeight(4.5);
    return r;
}

// One block per debtor on a landscape page: two lines of his own details in the group's header,
// then one line of text per pupil.
std::unique_ptr<report::Report> CreerEtatLignes(const TEntetePage& entete, const QString& filtre,
                                                const std::vector<DebiteurImprime>& debiteurs) {
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("DEBITEUR"), QStringLiteral("NUMERO"), QStringLiteral("NOM"), QStringLiteral("PRENOM"),
                    QStringLiteral("OK"), QStringLiteral("MAJ"), QStringLiteral("ECH"), QStringLiteral("ADR"),
                    QStringLiteral("BANQUE"), QStringLiteral("RUM"), QStringLiteral("ELEVE")});
    // Ends up with the establishment of the last debtor read, for the page header; it stays empty
    // when the list is empty.
    QString etablissement;
    for (const auto& d : debiteurs) {
        etablissement = d.etablissement + QStringLiteral(" - ") + d.patronyme;
        // Ten values, in the order of the source's columns up to RUM; `ajouter` completes the row
        // with ELEVE.
        const std::vector<QVariant> tete{
            QString::number(d.id), d.numero, d.nom, d.prenom, okTexte(d), date(d.dateMaj),
            date(d.dateEcheancier) + QStringLiteral("  ") + MontantToStr(d.montantEcheancier),
            QStringList{d.adresse1, d.adresse2, (d.codePostal + QLatin1Char(' ') + d.ville).trimmed()}.join(QStringLiteral(", ")),
            QStringList{d.titulaire, d.bic, iban(d.iban)}.join(QStringLiteral("  ")).trimmed(), d.rum};
        const auto ajouter = [&](const QString& eleve) {
            std::vector<QVariant> row = tete;
            row.push_back(eleve);
            source->addRow(row);
        };
        // As in the cards, a debtor without pupils still needs a row; his detail line is simply
        // blank.
        if (d.eleves.empty()) ajouter(QString());
        // The category appears only if the debtor's establishment uses categories and the pupil
        // has one, and the amount only if a tariff is known. This is decided debtor by debtor, as
        // it is part of the text and not a column.
        for (const auto& e : d.eleves)
            ajouter(L("Elève : ") + e.numero + QStringLiteral("  ") + e.nom + QStringLiteral("  ") + e.qualite +
                    (d.categories && !e.categorie.isEmpty() ? QStringLiteral(" - ") + e.categorie : QString()) +
                    (e.tarifConnu ? QStringLiteral("  ") + MontantToStr(e.tarif) : QString()));
    }
    auto r = nouvelEtat(L("Aperçu avant impression des débiteurs en lignes"), std::move(source));
    r->pageSetup().orientation = report::Orientation::Landscape;
    Band& h = AjouterEntetePage(*r, entete, L("Liste des débiteurs"), QStringLiteral("Exercice : "),
                                TStyleEntete::AcademieDeNomVilleCode);
    h.addText(QStringLiteral("Etablissement : ") + etablissement, QRectF(0, 25, 140, 4)).setBold(true);
    h.addText(filtre, QRectF(140, 25, 137, 4));
    // The x values are those of the group header's fields below and must move with them. The
    // mandate reference comes last and shares x 192 with the bank details, because it takes the
    // second line of that column.
    const struct {
        const char* titre;
        double x, w;
    } colonnes[] = {{"Numéro", 0, 18},     {"Nom", 19, 45},       {"Prénom", 65, 30},
                    {"OK pour prélèvement", 96, 40}, {"MAJ", 137, 18}, {"Echéancier", 156, 35},
                    {"Coordonnées bancaires", 192, 55}, {"Référence Unique de Mandat", 192, 85}};
    // Stops before the last entry: the first seven titles go on one line at 31, and the mandate's
    // goes under them at 35. A new title must come before the last, and the index 7 below must
    // follow.
    for (std::size_t i = 0; i + 1 < std::size(colonnes); ++i)
        h.addText(L(colonnes[i].titre), QRectF(colonnes[i].x, 31, colonnes[i].w, 4)).setBold(true);
    h.addText(L(colonnes[7].titre), QRectF(192, 35, 85, 4)).setBold(true);
    h.addLine(QLineF(0, 40, 277, 40));
    h.setHeight(41);
    report::Group& g = r->addGroup(QStringLiteral("debiteur"), QStringLiteral("DEBITEUR"));
    g.setKeepTogether(true);
    Band& t = g.header();
    t.addField(QStringLiteral("NUMERO"), QRectF(0, 1, 18, 4)).setBold(true);
    t.addField(QStringLiteral("NOM"), QRectF(19, 1, 45, 4)).setBold(true);
    t.addField(QStringLiteral("PRENOM"), QRectF(65, 1, 30, 4));
    t.addField(QStringLiteral("OK"), QRectF(96, 1, 40, 4));
    t.addField(QStringLiteral("MAJ"), QRectF(137, 1, 18, 4));
    t.addField(QStringLiteral("ECH"), QRectF(156, 1, 35, 4));
    t.addField(QStringLiteral("BANQUE"), QRectF(192, 1, 85, 4));
    t.addField(QStringLiteral("ADR"), QRectF(19, 5.5, 170, 4));
    t.addField(QStringLiteral("RUM"), QRectF(192, 5.5, 85, 4));
    // Room for both lines of the debtor: the second starts at 5.5 and is 4 high, so it ends at
    // 9.5.
    t.setHeight(10);
    g.footer().addLine(QLineF(0, 0.5, 277, 0.5));
    g.footer().setHeight(1.5);
    Band& d = r->addBand(BandKind::Detail);
    d.addField(QStringLiteral("ELEVE"), QRectF(19, 0, 200, 4));
    d.setHeight(4.5);
    return r;
}

// One row per debtor and no group, with seven amounts and their totals at the end. The totals are
// summed while the rows are made and placed as plain text in the summary band.
std::unique_ptr<report::Report> CreerEtatOperationsGlobales(const TEntetePage& entete, const QString& filtre,
                                                            const std::vector<DebiteurImprime>& debiteurs) {
    // Here DEBITEUR holds the text shown (number, name, first name), not the id as in the other
    // two prints. The seven amounts follow in the order of `v`.
    const QStringList champs{QStringLiteral("DEBITEUR"), QStringLiteral("EXANT"), QStringLiteral("VERSE"),  QStringLiteral("UTILISE"),
                             QStringLiteral("DEGAGE"),   QStringLiteral("TOTAV"), QStringLiteral("TOTCR"),  QStringLiteral("SOLDE")};
    auto source = std::make_unique<report::TableDataSource>(champs);
    Currency t[7];
    QString etablissement;
    for (const auto& d : debiteurs) {
        etablissement = d.etablissement + QStringLiteral(" - ") + d.patronyme;
        // The order ties four places together: these values, the totals in `t`, the names in
        // `champs` and the titles in `titres`, the last two shifted by one for the debtor's
        // column.
        const Currency v[7] = {d.avancesExAnt, d.verse, d.utilise, d.degage, d.TotalAvances(), d.totalCreances, d.Solde()};
        for (int i = 0; i < 7; ++i) t[i] += v[i];
        // The first four amounts are written even when zero; total advances, total claims and
        // balance are left blank at zero.
        source->addRow({d.numero + QStringLiteral(" - ") + d.nom + QLatin1Char(' ') + d.prenom, MontantToStr(v[0]), MontantToStr(v[1]),
                        MontantToStr(v[2]), MontantToStr(v[3]), blancSiZero(v[4]), blancSiZero(v[5]), blancSiZero(v[6])});
    }
    auto r = nouvelEtat(L("Aperçu avant impression des opérations globales de débiteurs"), std::move(source));
    r->pageSetup().orientation = report::Orientation::Landscape;
    Band& h = AjouterEntetePage(*r, entete, L("Débiteurs : Opérations globales"), QStringLiteral("Exercice : "),
                                TStyleEntete::AcademieDeNomVilleCode);
    h.addText(QStringLiteral("Etablissement : ") + etablissement, QRectF(0, 25, 140, 4)).setBold(true);
    h.addText(filtre, QRectF(140, 25, 137, 4));
    const char* const titres[] = {"Débiteur",         "Avances ex. antérieur", "Sommes versées", "Sommes utilisées",
                                  "Sommes dégagées", "Total avances",         "Total créances", "Solde avances"};
    Band& d = r->addBand(BandKind::Detail);
    Band& s = r->addBand(BandKind::Summary);
    s.addLine(QLineF(0, 0.5, 277, 0.5));
    s.addText(QStringLiteral("Totaux"), QRectF(0, 1.5, 60, 4)).setBold(true);
    // Title, field and total of a column are placed from the same rectangle, which keeps them
    // aligned. The debtor's column takes 85, then each amount starts 27.4 after the previous one
    // and is 26.4 wide: the seventh starts at 249.4 and ends at 275.8, within the 277 of the
    // rules.
    for (int i = 0; i < 8; ++i) {
        // Two lines for the titles longer than their column.
        const QRectF place = i == 0 ? QRectF(0, 29.5, 85, 6.8) : QRectF(85 + (i - 1) * 27.4, 29.5, 26.4, 6.8);
        auto& titre = h.addText(L(titres[i]), place);
        titre.setBold(true);
        titre.setWordWrap(true);
        auto& f = d.addField(champs[i], QRectF(place.x(), 0, place.width(), 4));
        if (i > 0) {
            titre.setAlignment(Qt::AlignRight | Qt::AlignTop);
            f.setAlignment(Qt::AlignRight | Qt::AlignTop);
            // Column i shows total i - 1, as the debtor's column has none. Totals follow the rows'
            // rule for zero: columns 1 to 4 are always written, 5 to 7 are blank at zero.
            auto& total = s.addText(i <= 4 ? MontantToStr(t[i - 1]) : blancSiZero(t[i - 1]), QRectF(place.x(), 1.5, place.width(), 4));
            total.setBold(true);
            total.setAlignment(Qt::AlignRight | Qt::AlignTop);
        }
    }
    // Just under the titles, which end at 36.3 (29.5 + 6.8); the header's height then leaves 1
    // below the rule.
    h.addLine(QLineF(0, 36.5, 277, 36.5));
    h.setHeight(37.5);
    d.setHeight(4.5);
    s.setHeight(7);
    return r;
}

}  // namespace qor::ledrin::direct_debits::debtors
