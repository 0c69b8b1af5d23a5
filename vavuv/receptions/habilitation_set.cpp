#include "vavuv/receptions/habilitation_set.h"

#include <QDir>
#include <QFileInfo>
#include <functional>

#include "framework/transfers.h"
#include "platform/dbf/dbf_table.h"

namespace qor::vavuv::receptions {

const QStringList& FichiersHabilreg() {
    static const QStringList f{QStringLiteral("QOR2930.DBF"), QStringLiteral("ETSREGIE.DBF"), QStringLiteral("FCL5.DBF"),
                               QStringLiteral("FBQE.DBF"),    QStringLiteral("FVBQE.DBF"),    QStringLiteral("FCL4REC.DBF"),
                               QStringLiteral("FCL4DEP.DBF")};
    return f;
}

const QStringList& FichiersObligatoires() {
    static const QStringList f{QStringLiteral("ETSREGIE.DBF"), QStringLiteral("FCL5.DBF"), QStringLiteral("QOR2930.DBF")};
    return f;
}

namespace {

// The file of that name in the folder, whatever its letter case; empty when absent.
QString trouver(const QString& dossier, const QString& nom) {
    const QDir d(dossier);
    for (const QString& f : d.entryList(QDir::Files))
        if (f.compare(nom, Qt::CaseInsensitive) == 0) return d.filePath(f);
    return QString();
}

// One file being read: each value through the field's own reader, a fault named.
class Lecteur {
  public:
    Lecteur(const QString& dossier, const QString& nom) : nom_(nom) {
        const QString chemin = trouver(dossier, nom);
        if (!chemin.isEmpty()) table_ = dbf::DbfTable::Open(chemin);
    }
    bool Present() const { return table_ != nullptr; }
    int Lignes() const { return table_ ? table_->RecordCount() : 0; }
    bool Supprimee(int r) const { return table_->IsDeleted(r); }
    void SetLigne(int r) { ligne_ = r; }

    [[noreturn]] void refuser(const QString& champ, const QString& raison) const {
        throw ETransfertInvalide(QStringLiteral("Fichier %1, ligne %2, champ %3 : %4")
                                     .arg(nom_)
                                     .arg(ligne_ + 1)
                                     .arg(champ, raison));
    }
    template <class F>
    auto lire(const QString& champ, F f) const {
        const int i = table_->FieldIndex(champ);
        if (i < 0) refuser(champ, QStringLiteral("le champ est absent du fichier."));
        try {
            return f(i);
        } catch (const ETransfertInvalide&) {
            throw;
        } catch (const std::exception& e) {
            refuser(champ, QString::fromUtf8(e.what()));
        }
    }
    // A text, right-trimmed; empty when the field is absent and `facultatif`.
    QString Texte(const QString& champ, bool facultatif = false, bool rogner = true) const {
        if (facultatif && table_->FieldIndex(champ) < 0) return QString();
        const QString t = lire(champ, [&](int i) { return table_->IsNull(ligne_, i) ? QString() : table_->AsString(ligne_, i); });
        if (ContientCaractereControle(t)) refuser(champ, QStringLiteral("le texte contient un caractère de contrôle."));
        QString s = t;
        while (rogner && s.endsWith(QLatin1Char(' '))) s.chop(1);
        return s;
    }
    // A whole number, 0 when empty; never below zero.
    int Entier(const QString& champ) const {
        const std::int64_t v = lire(champ, [&](int i) { return table_->IsNull(ligne_, i) ? std::int64_t(0) : table_->AsInteger(ligne_, i); });
        if (v < 0 || v > 99999) refuser(champ, QStringLiteral("la valeur %1 est hors des bornes.").arg(v));
        return static_cast<int>(v);
    }
    Currency Montant(const QString& champ) const {
        const Currency c = lire(champ, [&](int i) { return table_->IsNull(ligne_, i) ? Currency() : table_->AsCurrency(ligne_, i); });
        if (c < Currency()) refuser(champ, QStringLiteral("le montant %1 est négatif.").arg(c.toString(2)));
        return c;
    }
    QDate Date(const QString& champ) const {
        return lire(champ, [&](int i) { return table_->IsNull(ligne_, i) ? QDate() : table_->AsDate(ligne_, i); });
    }
    bool Logique(const QString& champ) const {
        return lire(champ, [&](int i) { return !table_->IsNull(ligne_, i) && table_->AsBoolean(ligne_, i); });
    }

  private:
    QString nom_;
    std::unique_ptr<dbf::DbfTable> table_;
    int ligne_ = 0;
};

template <class T>
void chaqueLigne(Lecteur& l, std::vector<T>& out, const std::function<T(Lecteur&)>& lire) {
    for (int r = 0; r < l.Lignes(); ++r) {
        if (l.Supprimee(r)) continue;
        l.SetLigne(r);
        out.push_back(lire(l));
    }
}

}  // namespace

JeuHabilitation LireJeuHabilitation(const QString& dossier) {
    JeuHabilitation j;
    {
        Lecteur l(dossier, QStringLiteral("QOR2930.DBF"));
        if (!l.Present() || l.Lignes() == 0)
            throw ETransfertInvalide(QStringLiteral("Fichier QOR2930.DBF : aucune ligne."));
        l.SetLigne(0);
        TQOR2930& q = j.qor2930;
        q.ZRTETSNOM = l.Texte(QStringLiteral("ZRTETSNOM"));
        q.ZRTETSVIL = l.Texte(QStringLiteral("ZRTETSVIL"));
        // The type keeps its leading blank: "R2" or " 2".
        q.ZRTAGTYP = l.Texte(QStringLiteral("ZRTAGTYP"));
        if (q.ZRTAGTYP.size() < 2 || !q.ZRTAGTYP.at(1).isDigit() || q.ZRTAGTYP.at(1).digitValue() > 4 ||
            (q.ZRTAGTYP.at(0) != QLatin1Char('R') && q.ZRTAGTYP.at(0) != QLatin1Char(' ')))
            l.refuser(QStringLiteral("ZRTAGTYP"),
                      QStringLiteral("« %1 » n'est pas un type de nomenclature suivi d'un nombre de décimales de 0 à 4.")
                          .arg(q.ZRTAGTYP));
        q.ZRTANEX = l.Date(QStringLiteral("ZRTANEX"));
        q.ZRTAGLACA = l.Texte(QStringLiteral("ZRTAGLACA"));
        q.ZRTCCPRIB = l.Texte(QStringLiteral("ZRTCCPRIB"));
        q.ZRTTRESRIB = l.Texte(QStringLiteral("ZRTTRESRIB"));
        q.SEPA = l.Texte(QStringLiteral("SEPA")).trimmed().toUpper();
        if (!q.SEPA.isEmpty() && q.SEPA != QLatin1String("O") && q.SEPA != QLatin1String("N"))
            l.refuser(QStringLiteral("SEPA"), QStringLiteral("« %1 » n'est ni O ni N.").arg(q.SEPA));
        q.BIC = l.Texte(QStringLiteral("BIC"), true);
        q.IBAN = l.Texte(QStringLiteral("IBAN"), true);
    }
    {
        Lecteur l(dossier, QStringLiteral("ETSREGIE.DBF"));
        chaqueLigne<TETSREGIE>(l, j.etsregie, [](Lecteur& e) {
            TETSREGIE t;
            t.ETSNUM = e.Texte(QStringLiteral("ETSNUM"));
            t.REGISSEUR = e.Texte(QStringLiteral("REGISSEUR"));
            t.SUPPLEANT = e.Texte(QStringLiteral("SUPPLEANT"));
            t.DUREE = e.Entier(QStringLiteral("DUREE"));
            t.DDEBREG = e.Date(QStringLiteral("DDEBREG"));
            t.DFINREG = e.Date(QStringLiteral("DFINREG"));
            t.ETSDHAB = e.Date(QStringLiteral("ETSDHAB"));
            t.ETSDMUT = e.Date(QStringLiteral("ETSDMUT"));
            // The first half keeps its trailing blanks, the width of its field: a purpose cut
            // between two words keeps the blank between them.
            t.OBJET1 = e.Texte(QStringLiteral("OBJET1"), false, false);
            t.OBJET2 = e.Texte(QStringLiteral("OBJET2"));
            t.REGNUM = e.Entier(QStringLiteral("REGNUM"));
            if (t.REGNUM < 1 || t.REGNUM > 999)
                e.refuser(QStringLiteral("REGNUM"), QStringLiteral("le numéro de régie %1 n'est pas de 1 à 999.").arg(t.REGNUM));
            t.CAUTION = e.Montant(QStringLiteral("CAUTION"));
            t.INDEMNITE = e.Montant(QStringLiteral("INDEMNITE"));
            t.C545 = e.Texte(QStringLiteral("C545")).trimmed();
            t.ENCAISSE = e.Montant(QStringLiteral("ENCAISSE"));
            t.MAXFOND = e.Montant(QStringLiteral("MAXFOND"));
            t.MOISREC = e.Montant(QStringLiteral("MOISREC"));
            t.PERREC = e.Entier(QStringLiteral("PERREC"));
            t.C543 = e.Texte(QStringLiteral("C543")).trimmed();
            t.AVANCE = e.Montant(QStringLiteral("AVANCE"));
            t.MOISDEP = e.Montant(QStringLiteral("MOISDEP"));
            t.PERDEP = e.Entier(QStringLiteral("PERDEP"));
            t.SERVNUM = e.Texte(QStringLiteral("SERVNUM")).trimmed();
            t.DEPOTMAX = e.Montant(QStringLiteral("DEPOTMAX"));
            t.NBCCP = e.Entier(QStringLiteral("NBCCP"));
            t.NBTRES = e.Entier(QStringLiteral("NBTRES"));
            t.NBCART = e.Entier(QStringLiteral("NBCART"));
            t.NBDEPOT = e.Entier(QStringLiteral("NBDEPOT"));
            t.ETSCLOT = e.Logique(QStringLiteral("ETSCLOT"));
            t.AGMETRO = e.Texte(QStringLiteral("AGMETRO")).left(1);
            // Empty: metropolitan France, as the year's constants leave it.
            if (!t.AGMETRO.isEmpty() && !QStringLiteral("MDTE").contains(t.AGMETRO))
                e.refuser(QStringLiteral("AGMETRO"), QStringLiteral("« %1 » n'est pas un code M, D, T ou E.").arg(t.AGMETRO));
            return t;
        });
    }
    {
        Lecteur l(dossier, QStringLiteral("FCL5.DBF"));
        chaqueLigne<TFCL5>(l, j.moyens, [](Lecteur& e) {
            TFCL5 m;
            m.C5CODE = e.Texte(QStringLiteral("C5CODE")).trimmed();
            if (m.C5CODE.isEmpty()) e.refuser(QStringLiteral("C5CODE"), QStringLiteral("le code est vide."));
            m.C5LIB = e.Texte(QStringLiteral("C5LIB"));
            m.C5NCMPTE = e.Texte(QStringLiteral("C5NCMPTE")).trimmed();
            bool entier = false;
            if (!m.C5NCMPTE.isEmpty()) m.C5NCMPTE.toInt(&entier);
            if (!entier || m.C5NCMPTE.toInt() <= 0)
                e.refuser(QStringLiteral("C5NCMPTE"), QStringLiteral("« %1 » n'est pas un numéro de compte de régie.").arg(m.C5NCMPTE));
            m.C5REG = e.Texte(QStringLiteral("C5REG")).trimmed().toUpper();
            m.DEPOTRIB = e.Texte(QStringLiteral("DEPOTRIB"));
            m.BIC = e.Texte(QStringLiteral("BIC"), true);
            m.IBAN = e.Texte(QStringLiteral("IBAN"), true);
            m.NCMPTE = e.Texte(QStringLiteral("NCMPTE")).trimmed();
            return m;
        });
    }
    {
        Lecteur l(dossier, QStringLiteral("FCL4REC.DBF"));
        chaqueLigne<TFCL4REC>(l, j.naturesRecettes, [](Lecteur& e) {
            TFCL4REC n;
            n.C4CODE = e.Texte(QStringLiteral("C4CODE")).trimmed();
            if (n.C4CODE.isEmpty()) e.refuser(QStringLiteral("C4CODE"), QStringLiteral("le code est vide."));
            n.C4LIB = e.Texte(QStringLiteral("C4LIB"));
            return n;
        });
    }
    {
        Lecteur l(dossier, QStringLiteral("FCL4DEP.DBF"));
        chaqueLigne<TFCL4DEP>(l, j.naturesDepenses, [](Lecteur& e) {
            TFCL4DEP n;
            n.C4CODE = e.Texte(QStringLiteral("C4CODE")).trimmed();
            if (n.C4CODE.isEmpty()) e.refuser(QStringLiteral("C4CODE"), QStringLiteral("le code est vide."));
            n.C4LIB = e.Texte(QStringLiteral("C4LIB"));
            n.C4MONT = e.Montant(QStringLiteral("C4MONT"));
            n.C4NCMPTE = e.Texte(QStringLiteral("C4NCMPTE")).trimmed();
            return n;
        });
    }
    {
        Lecteur l(dossier, QStringLiteral("FBQE.DBF"));
        chaqueLigne<TFBQE>(l, j.agences, [](Lecteur& e) {
            TFBQE b;
            b.BQNUM = e.Texte(QStringLiteral("BQNUM")).trimmed();
            b.BQLIB = e.Texte(QStringLiteral("BQLIB"));
            b.BQLIEU = e.Entier(QStringLiteral("BQLIEU"));
            if (b.BQLIEU < 1 || b.BQLIEU > 4)
                e.refuser(QStringLiteral("BQLIEU"), QStringLiteral("la zone %1 n'est pas de 1 à 4.").arg(b.BQLIEU));
            return b;
        });
    }
    {
        Lecteur l(dossier, QStringLiteral("FVBQE.DBF"));
        chaqueLigne<TFVBQE>(l, j.villes, [](Lecteur& e) {
            TFVBQE v;
            v.VNUM = e.Texte(QStringLiteral("VNUM")).trimmed();
            v.VLIB = e.Texte(QStringLiteral("VLIB"));
            return v;
        });
    }
    return j;
}

}  // namespace qor::vavuv::receptions
