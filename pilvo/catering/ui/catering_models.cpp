/*
 * Turns the working tables of a TdmSRH into the text, colour and alignment that Qt table views ask
 * for. The helpers in the anonymous namespace format one cell from a row's values and a column
 * number; Texte() returns that string, Different() compares the strings of the working and the
 * budget values, and data() hands both out by role. The models keep no cell values, so after the
 * tables change their owner must reset them, with Rafraichir() or, for the imputations, Filtrer().
 * The column numbers tie everything together: formatters, titles, alignments and columnCount()
 * must change as one.
 */
#include "pilvo/catering/ui/catering_models.h"

#include "platform/text/formats.h"

namespace qor::pilvo::catering {

namespace {

QString nombre(std::int64_t n) { return QString::number(n); }
// Only the two codes tested here have a word; any other code is returned as it stands, so it shows
// raw in the grid instead of leaving a blank.
QString typeTexte(const QString& t) {
    if (t == QLatin1String("C")) return QStringLiteral("Convives");
    if (t == QLatin1String("E")) return QStringLiteral("Elèves");
    return t;
}

// The columns of a rationnaire revenue, the working copy or the budget copy.
QString texteRecRat(const TValeursRecRat& v, int colonne, int decimales) {
    switch (colonne) {
        case 0: return typeTexte(v.typeRecette);
        case 1: return v.libelle;
        case 2: return nombre(v.nbRepasJour);
        case 3: return v.nbJours == 0 ? QString() : nombre(v.nbJours);
        case 4: return formatAmount(v.prixUnit, decimales);
        case 5: return nombre(v.nombre);
        case 6: return formatAmount(v.montant, decimales);
        case 7: return v.domaine;
        case 8: return v.activite;
        case 9: return v.compte;
        default: {
            // Columns from 10 on show one entry of parts each: column 12 gives k = 2, the third
            // entry. A row with fewer parts than the grid has charge columns gives an empty cell,
            // and a negative column wraps to a huge k that the same test rejects.
            const auto k = static_cast<std::size_t>(colonne - 10);
            return k < v.parts.size() ? TextePart(v.parts[k], decimales) : QString();
        }
    }
}

QString texteRecAut(const TValeursRecAut& v, int colonne, int decimales) {
    switch (colonne) {
        case 0: return v.libelle;
        case 1: return v.credNou;
        case 2: return formatAmount(v.montant, decimales);
        case 3: return v.domaine;
        case 4: return v.activite;
        case 5: return v.compte;
    }
    return {};
}

// Any column but 0 gives the amount; columnCount() keeps the expense grids to columns 0 and 1.
QString texteDep(const TValeursDep& v, int colonne, int decimales) {
    return colonne == 0 ? v.libelle : formatAmount(v.montant, decimales);
}

QString texteImp(const TValeursImp& v, int colonne, int decimales) {
    switch (colonne) {
        case 0: return v.domaine;
        case 1: return v.activite;
        case 2: return formatAmount(v.montant, decimales);
    }
    return {};
}

// An absent amount differs from a zero one: zero still goes through formatAmount.
QString montantOuRien(const std::optional<Currency>& m, int decimales) { return m ? formatAmount(*m, decimales) : QString(); }

// The value returned for this role replaces the view's whole default alignment, so vertical
// centring has to be added back to each horizontal flag.
QVariant alignement(Qt::Alignment a) { return QVariant::fromValue(static_cast<int>(a | Qt::AlignVCenter)); }

}  // namespace

QColor CouleurDifference() { return QColor(Qt::red); }

// ---- the four tables ----

TModeleLignes::TModeleLignes(TdmSRH& dm, TTable table, QObject* parent) : QAbstractTableModel(parent), dm_(dm), table_(table) {}

int TModeleLignes::rowCount(const QModelIndex&) const { return dm_.NombreLignes(table_); }

int TModeleLignes::columnCount(const QModelIndex&) const {
    switch (table_) {
        // The ten fixed columns are followed by one per distributed charge: with 3 charges the
        // grid has 13 columns, 0 to 12.
        case TTable::RecRat: return 10 + static_cast<int>(dm_.ListeCharges().size());
        case TTable::RecAut: return 6;
        default: return 2;
    }
}

QStringList TModeleLignes::Titres() const {
    switch (table_) {
        case TTable::RecRat: {
            QStringList t{QStringLiteral("Type"),   QStringLiteral("Libellé"), QStringLiteral("NbRepasJ"), QStringLiteral("NbJ"),
                          QStringLiteral("Prix unit."), QStringLiteral("Nombre"), QStringLiteral("Montant"),
                          QStringLiteral("Domaine"), QStringLiteral("Activité"), QStringLiteral("Compte")};
            // The title of column 10 + k is the k-th charge, while the cell below it comes from
            // parts[k], so ListeCharges() and parts must keep the same order.
            for (const TChargeRepartie& c : dm_.ListeCharges()) t << c.libelle;
            return t;
        }
        case TTable::RecAut:
            return {QStringLiteral("Libellé"), QStringLiteral("CN"), QStringLiteral("Montant"), QStringLiteral("Domaine"),
                    QStringLiteral("Activité"), QStringLiteral("Compte")};
        default: return {QStringLiteral("Libellé"), QStringLiteral("Montant")};
    }
}

QString TModeleLignes::Texte(int ligne, int colonne) const {
    const int n = dm_.Decimales();
    // The row is used as a direct index into the working table. The model must therefore be reset
    // after lines are added or removed, before a view asks for an old row.
    const auto i = static_cast<std::size_t>(ligne);
    switch (table_) {
        case TTable::RecRat: return texteRecRat(dm_.RecettesRationnaires().at(i).v, colonne, n);
        case TTable::RecAut: return texteRecAut(dm_.AutresRecettes().at(i).v, colonne, n);
        default: return texteDep(dm_.Depenses(table_).at(i).v, colonne, n);
    }
}

// Compares what the user would read, not the stored values: both sides go through the same
// formatter with the same decimals, so two amounts that give the same text count as equal. The
// test on l.b comes first because the budget copy is optional and is dereferenced right after.
bool TModeleLignes::Different(int ligne, int colonne) const {
    const int n = dm_.Decimales();
    const auto i = static_cast<std::size_t>(ligne);
    switch (table_) {
        case TTable::RecRat: {
            const auto& l = dm_.RecettesRationnaires().at(i);
            return !l.b || texteRecRat(l.v, colonne, n) != texteRecRat(*l.b, colonne, n);
        }
        case TTable::RecAut: {
            const auto& l = dm_.AutresRecettes().at(i);
            return !l.b || texteRecAut(l.v, colonne, n) != texteRecAut(*l.b, colonne, n);
        }
        default: {
            const auto& l = dm_.Depenses(table_).at(i);
            return !l.b || texteDep(l.v, colonne, n) != texteDep(*l.b, colonne, n);
        }
    }
}

QVariant TModeleLignes::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return Texte(index.row(), index.column());
    // When the cell does not differ, control falls through to the empty QVariant at the end and
    // the view keeps its normal text colour.
    if (role == Qt::ForegroundRole && Different(index.row(), index.column())) return CouleurDifference();
    if (role == Qt::TextAlignmentRole) {
        if (table_ == TTable::RecRat) {
            const int c = index.column();
            if (c == 2 || c == 3 || c == 5 || c == 7 || c == 8) return alignement(Qt::AlignHCenter);
            // Unit price, amount and every charge column are right-aligned; columns not caught by
            // these tests, such as the labels, reach the left alignment below.
            if (c == 4 || c == 6 || c >= 10) return alignement(Qt::AlignRight);
        } else if (table_ == TTable::RecAut) {
            const int c = index.column();
            if (c == 1 || c == 3 || c == 4) return alignement(Qt::AlignHCenter);
            if (c == 2) return alignement(Qt::AlignRight);
        } else if (index.column() == 1) {
            return alignement(Qt::AlignRight);
        }
        return alignement(Qt::AlignLeft);
    }
    return {};
}

QVariant TModeleLignes::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
    // value() gives an empty string for a section past the last title, where operator[] would
    // require a valid index.
    return Titres().value(section);
}

// The rows live in dm_, so an empty reset is enough to make the views ask again for row counts,
// columns and cells. It also clears their current row and selection, without a currentRowChanged
// signal, so callers must update by themselves whatever depends on the current line.
void TModeleLignes::Rafraichir() {
    beginResetModel();
    endResetModel();
}

// ---- imputations ----

TModeleImputations::TModeleImputations(TdmSRH& dm, QObject* parent) : QAbstractTableModel(parent), dm_(dm) {}

// Keeps the positions of one owner's imputations, not copies of them. Call it again after
// imputations are added or removed, since the kept positions would then point at other lines or
// past the end.
void TModeleImputations::Filtrer(std::int64_t idDep) {
    beginResetModel();
    idDep_ = idDep;
    // Id 0 stands for no owner and gives an empty grid without asking the data module. The list is
    // replaced between the two reset calls so that no view reads the old rows against the new
    // list.
    lignes_ = idDep == 0 ? std::vector<int>{} : dm_.ImputationsDe(idDep);
    endResetModel();
}

QString TModeleImputations::Texte(int ligne, int colonne) const {
    // Two steps of indexing: the grid row gives a position through lignes_, and that position
    // gives the line in Imputations(). With lignes_ = {4, 7}, row 1 shows imputation 7.
    return texteImp(dm_.Imputations().at(static_cast<std::size_t>(Imputation(ligne))).v, colonne, dm_.Decimales());
}

bool TModeleImputations::Different(int ligne, int colonne) const {
    const auto& l = dm_.Imputations().at(static_cast<std::size_t>(Imputation(ligne)));
    return !l.b || texteImp(l.v, colonne, dm_.Decimales()) != texteImp(*l.b, colonne, dm_.Decimales());
}

QVariant TModeleImputations::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return Texte(index.row(), index.column());
    if (role == Qt::ForegroundRole && Different(index.row(), index.column())) return CouleurDifference();
    if (role == Qt::TextAlignmentRole) return alignement(index.column() == 2 ? Qt::AlignRight : Qt::AlignHCenter);
    return {};
}

QVariant TModeleImputations::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
    const QStringList t{QStringLiteral("Domaine"), QStringLiteral("Activité"), QStringLiteral("Montant")};
    return t.value(section);
}

// ---- summary ----

TModeleRecap::TModeleRecap(TdmSRH& dm, QObject* parent) : QAbstractTableModel(parent), dm_(dm) {}

int TModeleRecap::rowCount(const QModelIndex&) const { return static_cast<int>(dm_.Recapitulatif().size()); }

QString TModeleRecap::Texte(int ligne, int colonne) const {
    const TLigneRecap& l = dm_.Recapitulatif().at(static_cast<std::size_t>(ligne));
    switch (colonne) {
        case 0: return l.libRec;
        case 1: return montantOuRien(l.totRec, dm_.Decimales());
        // The separator column stays blank and exists only to keep revenues and expenses apart.
        case 2: return {};
        case 3: return l.libDep;
        case 4: return montantOuRien(l.totDep, dm_.Decimales());
    }
    return {};
}

// Only the two amount columns can differ; labels and the separator stay in the normal colour. Two
// absent amounts both give an empty string and count as equal.
bool TModeleRecap::Different(int ligne, int colonne) const {
    const TLigneRecap& l = dm_.Recapitulatif().at(static_cast<std::size_t>(ligne));
    // Compares with 4 decimals whatever the display uses, unlike the other models. With a
    // two-decimal display, 10.0012 against 10.0013 still counts as a difference.
    if (colonne == 1) return montantOuRien(l.totRec, 4) != montantOuRien(l.bTotRec, 4);
    if (colonne == 4) return montantOuRien(l.totDep, 4) != montantOuRien(l.bTotDep, 4);
    return false;
}

QVariant TModeleRecap::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return Texte(index.row(), index.column());
    if (role == Qt::ForegroundRole && Different(index.row(), index.column())) return CouleurDifference();
    if (role == Qt::TextAlignmentRole) {
        const int c = index.column();
        return alignement(c == 1 || c == 4 ? Qt::AlignRight : c == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    }
    return {};
}

// A full reset is used because the number of summary rows is read from dm_ and may have changed
// along with the amounts.
void TModeleRecap::Rafraichir() {
    beginResetModel();
    endResetModel();
}

}  // namespace qor::pilvo::catering
