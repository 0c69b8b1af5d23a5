#pragma once
// The set-based anchor of a batch: the very rows the batch wrote, written again by plain SQL (per
// table it changed: one INSERT of its new rows, one UPDATE of its changed rows, one DELETE of the rows
// it removed) inside one journalled transaction of the same protocol, the tables' triggers at work as
// for the batch. What the batch costs beyond that is its own statements per row.
//   RejeuEnsembliste r(admin);    // before the batch: the base's rows kept aside
//   ...the batch...
//   r.Mesurer(dm, "name");       // prints RATIO <name>-setbased and the statements of both
//   r.MesurerParTransaction(dm, "name", s, n, "OPERATION_ID");  // a batch of one transaction per operation
// The base is left as the batch left it (its rows put back exactly, the triggers set aside for that).
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <utility>
#include <map>
#include <set>
#include <vector>

#include "bench_support.h"
#include "framework/main_data_module.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"

namespace qor::bench {

// Where a batch's statements go: the session's counters of statements by kind and of rows read,
// taken before and after (a row read by a scan, Handler_read_rnd_next, is a row no key found).
class ProfilSession {
public:
    explicit ProfilSession(db::Connection& c) : c_(c), avant_(lire()) {}
    void Imprimer(const char* nom, long long lignes) {
        const auto apres = lire();
        std::printf("%s profile, per row of %lld:", nom, lignes);
        for (const auto& [k, v] : apres) {
            const long long d = v - avant_[k];
            if (d > 0) std::printf(" %s %.2f", k.toUtf8().constData(), lignes > 0 ? static_cast<double>(d) / lignes : 0.0);
        }
        std::printf("\n");
    }

private:
    std::map<QString, long long> lire() {
        std::map<QString, long long> m;
        db::Query q(&c_, QStringLiteral("SHOW SESSION STATUS WHERE Variable_name IN ('Com_select', 'Com_insert', "
                                        "'Com_update', 'Com_delete', 'Com_call_procedure', 'Com_insert_select', "
                                        "'Com_update_multi', 'Com_delete_multi', 'Com_stmt_execute', 'Handler_read_rnd_next', "
                                        "'Handler_read_key', 'Handler_read_next', 'Handler_write', 'Handler_update')"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) m[q.Fields(0).AsString()] = q.Fields(1).AsLargeInt();
        return m;
    }
    db::Connection& c_;
    std::map<QString, long long> avant_;
};

class RejeuEnsembliste {
public:
    // `admin` the administrator's connection on the test base. The protocol's own tables and the
    // identifiers' counter are left out: the anchor's transaction writes its own journal.
    explicit RejeuEnsembliste(db::Connection& admin) : c_(admin) {
        // The copies lie beside the tables, in the base the application's account reads.
        copie_ = scalaire(QStringLiteral("SELECT DATABASE()"));
        db::Query q(&c_, QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                        "AND TABLE_TYPE = 'BASE TABLE' AND TABLE_NAME NOT LIKE 'W\\_%' "
                                        "AND UPPER(TABLE_NAME) <> 'GEN_IDENTIFIANT' AND TABLE_NAME NOT LIKE 'zq\\_rejeu\\_%' ORDER BY TABLE_NAME"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) tables_ << q.Fields(0).AsString();
        for (const QString& t : tables_) {
            avant_[t] = somme(t);
            c_.Execute(QStringLiteral("DROP TABLE IF EXISTS `%1`.`zq_rejeu_b_%2`").arg(copie_, t));
            c_.Execute(QStringLiteral("CREATE TABLE `%1`.`zq_rejeu_b_%2` AS SELECT * FROM `%2`").arg(copie_, t));
        }
    }
    ~RejeuEnsembliste() {
        try {
            for (const QString& t : tables_) c_.Execute(QStringLiteral("DROP TABLE IF EXISTS `zq_rejeu_b_%1`").arg(t));
        } catch (...) {
        }
    }
    RejeuEnsembliste(const RejeuEnsembliste&) = delete;
    RejeuEnsembliste& operator=(const RejeuEnsembliste&) = delete;

    // After the batch, which took `batchSeconds` and sent `batchStatements`: the anchor timed on dm,
    // and its figures printed. Returns the anchor's seconds (negative when it could not run).
    double Mesurer(TdmMain& dm, const char* nom, double batchSeconds, long long batchStatements) {
        long long lignes = 0;
        const QStringList changees = garderApres(lignes);
        const long long questions = bench::StatutSession(dm.MyConnection(), "Questions");
        double secondes = -1;
        QElapsedTimer t;
        t.start();
        // Each statement's seconds: where the anchor's own time goes (the tables' triggers, mostly).
        std::vector<std::pair<double, QString>> durees;
        const auto executer = [&](const QString& table, const char* quoi, const QString& sql) {
            QElapsedTimer u;
            u.start();
            dm.MyConnection().Execute(sql);
            durees.emplace_back(bench::Secondes(u), QStringLiteral("%1 %2").arg(QLatin1String(quoi), table));
        };
        try {
            dm.StartTrans(true);
            // Children's removals first, then the parents' rows first.
            for (auto it = changees.crbegin(); it != changees.crend(); ++it) executer(*it, "delete", suppression(*it));
            for (const QString& table : changees) {
                executer(table, "insert", insertion(table));
                const QString maj = miseAJour(table);
                if (!maj.isEmpty()) executer(table, "update", maj);
            }
            QElapsedTimer u;
            u.start();
            dm.CommitTrans();
            durees.emplace_back(bench::Secondes(u), QStringLiteral("commit"));
            secondes = bench::Secondes(t);
            std::sort(durees.begin(), durees.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            for (std::size_t i = 0; i < durees.size() && i < 4; ++i)
                std::printf("%s-setbased: %.3f s %s\n", nom, durees[i].first, durees[i].second.toUtf8().constData());
        } catch (const std::exception& e) {
            if (dm.InTransaction()) dm.Rollback();
            std::printf("%s-setbased: the anchor could not run: %s\n", nom, e.what());
        }
        const long long instructions = bench::StatutSession(dm.MyConnection(), "Questions") - questions;
        // The base as the batch left it, row for row.
        remettre(changees, QStringLiteral("a_"));
        bench::PurgerJournalPreparation(c_);
        std::printf("%s: %lld statements (%lld net rows in %lld tables: %s)\n", nom, batchStatements, lignes,
                    static_cast<long long>(changees.size()), changees.join(QLatin1Char(' ')).toUtf8().constData());
        if (secondes > 0) {
            std::printf("%s-setbased anchor: %lld statements\n", nom, instructions);
            std::printf("RATIO %s-setbased %.3f %.3f %.2f\n", nom, batchSeconds, secondes, batchSeconds / secondes);
        }
        return secondes;
    }

    // The anchor of a batch of many transactions, each the writes of one value of `colonne` (an
    // operation, a document): per value, in order, its rows of every changed table that has the
    // column written set-based in a journalled transaction of its own; the changed tables without
    // it, and every removal, in the first one. Both sides then pay their transactions' protocol; what
    // the batch costs beyond that is its own statements per row. Prints RATIO
    // <name>-setbased-per-transaction; returns the anchor's seconds (negative when it could not run).
    double MesurerParTransaction(TdmMain& dm, const char* nom, double batchSeconds, long long batchStatements,
                                 const QString& colonne) {
        long long lignes = 0;
        const QStringList changees = garderApres(lignes);
        QStringList groupees;
        std::set<long long> valeurs;
        for (const QString& t : changees) {
            if (!forme(t).colonnes.contains(QLatin1Char('`') + colonne + QLatin1Char('`'), Qt::CaseInsensitive)) continue;
            groupees << t;
            // Each transaction reads its rows of the copy by the column, as the batch reads its own.
            c_.Execute(QStringLiteral("ALTER TABLE `%1`.`zq_rejeu_a_%2` ADD KEY (`%3`)").arg(copie_, t, colonne));
            db::Query q(&c_, QStringLiteral("SELECT DISTINCT a.`%3` FROM `%1`.`zq_rejeu_a_%2` a WHERE a.`%3` IS NOT NULL AND NOT "
                                            "EXISTS (SELECT 1 FROM `%2` t WHERE %4)")
                                 .arg(copie_, t, colonne, egales(forme(t).cle, "t", "a")));
            q.Open();
            for (q.First(); !q.Eof(); q.Next()) valeurs.insert(q.Fields(0).AsLargeInt());
        }
        const long long questions = bench::StatutSession(dm.MyConnection(), "Questions");
        double secondes = -1;
        QElapsedTimer t;
        t.start();
        try {
            bool premiere = true;
            for (const long long v : valeurs) {
                dm.StartTrans(true);
                if (premiere) {
                    for (auto it = changees.crbegin(); it != changees.crend(); ++it) dm.MyConnection().Execute(suppression(*it));
                    for (const QString& table : changees) {
                        if (groupees.contains(table)) continue;
                        dm.MyConnection().Execute(insertion(table));
                        const QString maj = miseAJour(table);
                        if (!maj.isEmpty()) dm.MyConnection().Execute(maj);
                    }
                    premiere = false;
                }
                const QString du = QStringLiteral(" AND a.`%1` = :v").arg(colonne);
                for (const QString& table : groupees) {
                    db::Run(dm.MyConnection(), insertion(table) + du, {{QStringLiteral("v"), v}});
                    const QString maj = miseAJour(table);
                    if (!maj.isEmpty()) db::Run(dm.MyConnection(), maj + du, {{QStringLiteral("v"), v}});
                }
                dm.CommitTrans();
            }
            secondes = bench::Secondes(t);
        } catch (const std::exception& e) {
            if (dm.InTransaction()) dm.Rollback();
            std::printf("%s-setbased-per-transaction: the anchor could not run: %s\n", nom, e.what());
        }
        const long long instructions = bench::StatutSession(dm.MyConnection(), "Questions") - questions;
        remettre(changees, QStringLiteral("a_"));
        bench::PurgerJournalPreparation(c_);
        std::printf("%s: %lld statements (%lld net rows in %lld tables, %zu transactions of %s)\n", nom, batchStatements, lignes,
                    static_cast<long long>(changees.size()), valeurs.size(), colonne.toUtf8().constData());
        if (secondes > 0) {
            std::printf("%s-setbased-per-transaction anchor: %lld statements\n", nom, instructions);
            std::printf("RATIO %s-setbased-per-transaction %.3f %.3f %.2f\n", nom, batchSeconds, secondes, batchSeconds / secondes);
        }
        return secondes;
    }

private:
    // The tables the batch changed (in the order of their foreign keys), their rows as the batch left
    // them kept aside (zq_rejeu_a_) and the base put back as it was before the batch; `lignes` the
    // net rows it wrote.
    QStringList garderApres(long long& lignes) {
        QStringList changees;
        for (const QString& t : tables_)
            if (somme(t) != avant_[t]) changees << t;
        ordonner(changees);
        lignes = 0;
        for (const QString& t : changees) {
            c_.Execute(QStringLiteral("CREATE TABLE `%1`.`zq_rejeu_a_%2` AS SELECT * FROM `%2`").arg(copie_, t));
            // The copy is read by its key, as the table itself is.
            try {
                c_.Execute(QStringLiteral("ALTER TABLE `%1`.`zq_rejeu_a_%2` ADD KEY (%3)").arg(copie_, t, forme(t).cle.join(QLatin1Char(','))));
            } catch (const std::exception&) {
                // A key too long to index: read whole.
            }
            lignes += std::abs(scalaireN(QStringLiteral("SELECT COUNT(*) FROM `%1`.`zq_rejeu_a_%2`").arg(copie_, t)) -
                               scalaireN(QStringLiteral("SELECT COUNT(*) FROM `%1`.`zq_rejeu_b_%2`").arg(copie_, t)));
        }
        remettre(changees, QStringLiteral("b_"));
        bench::PurgerJournalPreparation(c_);
        return changees;
    }
    QString scalaire(const QString& sql) {
        db::Query q(&c_, sql);
        q.Open();
        return q.Fields(0).AsString();
    }
    long long scalaireN(const QString& sql) {
        db::Query q(&c_, sql);
        q.Open();
        return q.Fields(0).AsLargeInt();
    }
    QString somme(const QString& t) {
        db::Query q(&c_, QStringLiteral("CHECKSUM TABLE `%1`").arg(t));
        q.Open();
        return q.Fields(1).AsString();
    }
    // The columns written (generated ones left out) and the key (the primary key, or every column).
    struct Forme {
        QStringList colonnes, cle;
    };
    const Forme& forme(const QString& t) {
        auto it = formes_.find(t);
        if (it != formes_.end()) return it->second;
        Forme f;
        db::Query q(&c_, QStringLiteral("SELECT COLUMN_NAME, COLUMN_KEY = 'PRI' FROM information_schema.COLUMNS WHERE "
                                        "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = :t AND EXTRA NOT LIKE '%GENERATED%' "
                                        "ORDER BY ORDINAL_POSITION"));
        q.ParamByName(QStringLiteral("t")).SetAsString(t);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            f.colonnes << QLatin1Char('`') + q.Fields(0).AsString() + QLatin1Char('`');
            if (q.Fields(1).AsInteger() == 1) f.cle << f.colonnes.back();
        }
        if (f.cle.isEmpty()) f.cle = f.colonnes;
        return formes_[t] = f;
    }
    static QString egales(const QStringList& colonnes, const char* a, const char* b) {
        QStringList e;
        for (const QString& c : colonnes) e << QStringLiteral("%1.%2 <=> %3.%2").arg(QLatin1String(a), c, QLatin1String(b));
        return e.join(QStringLiteral(" AND "));
    }
    QString insertion(const QString& t) {
        const Forme& f = forme(t);
        QStringList choisies;
        for (const QString& c : f.colonnes) choisies << QStringLiteral("a.") + c;
        return QStringLiteral("INSERT INTO `%1` (%2) SELECT %3 FROM `%4`.`zq_rejeu_a_%1` a WHERE NOT EXISTS (SELECT 1 FROM `%1` t WHERE %5)")
            .arg(t, f.colonnes.join(QLatin1Char(',')), choisies.join(QLatin1Char(',')), copie_, egales(f.cle, "t", "a"));
    }
    QString miseAJour(const QString& t) {
        const Forme& f = forme(t);
        QStringList autres;
        for (const QString& c : f.colonnes)
            if (!f.cle.contains(c)) autres << c;
        if (autres.isEmpty()) return QString();
        QStringList sets;
        for (const QString& c : autres) sets << QStringLiteral("t.%1 = a.%1").arg(c);
        return QStringLiteral("UPDATE `%1` t JOIN `%2`.`zq_rejeu_a_%1` a ON %3 SET %4 WHERE NOT (%5)")
            .arg(t, copie_, egales(f.cle, "t", "a"), sets.join(QLatin1Char(',')), egales(autres, "t", "a"));
    }
    QString suppression(const QString& t) {
        const Forme& f = forme(t);
        return QStringLiteral("DELETE t FROM `%1` t WHERE NOT EXISTS (SELECT 1 FROM `%2`.`zq_rejeu_a_%1` a WHERE %3)")
            .arg(t, copie_, egales(f.cle, "t", "a"));
    }
    // The tables of `tables` in the order of their foreign keys: a table referred to first.
    void ordonner(QStringList& tables) {
        std::map<QString, std::set<QString>> parents;
        db::Query q(&c_, QStringLiteral("SELECT TABLE_NAME, REFERENCED_TABLE_NAME FROM information_schema.REFERENTIAL_CONSTRAINTS "
                                        "WHERE CONSTRAINT_SCHEMA = DATABASE() AND TABLE_NAME <> REFERENCED_TABLE_NAME"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) parents[q.Fields(0).AsString()].insert(q.Fields(1).AsString());
        QStringList ordre;
        std::set<QString> vus;
        const std::set<QString> dedans(tables.begin(), tables.end());
        std::function<void(const QString&)> visiter = [&](const QString& t) {
            if (!vus.insert(t).second) return;
            for (const QString& p : parents[t])
                if (dedans.count(p)) visiter(p);
            ordre << t;
        };
        for (const QString& t : tables) visiter(t);
        tables = ordre;
    }
    // The rows of `tables` as kept under `prefixe`, the triggers set aside and the keys unchecked.
    void remettre(const QStringList& tables, const QString& prefixe) {
        EnMasse masse(c_, tables);
        for (const QString& t : tables) {
            const Forme& f = forme(t);
            c_.Execute(QStringLiteral("DELETE FROM `%1`").arg(t));
            c_.Execute(QStringLiteral("INSERT INTO `%1` (%2) SELECT %2 FROM `%3`.`zq_rejeu_%4%1`")
                           .arg(t, f.colonnes.join(QLatin1Char(',')), copie_, prefixe));
        }
        if (prefixe == QLatin1String("a_"))
            for (const QString& t : tables) c_.Execute(QStringLiteral("DROP TABLE `%1`.`zq_rejeu_a_%2`").arg(copie_, t));
    }

    db::Connection& c_;
    QString copie_;
    QStringList tables_;
    std::map<QString, QString> avant_;
    std::map<QString, Forme> formes_;
};

}  // namespace qor::bench
