// Transaction: one store transaction on a connection, rolled back unless committed, so a refusal
// or an error half-way leaves nothing written.
#pragma once

#include "Store.h"

namespace anvil::server {

template <class Connection>
class Transaction {
public:
    // `begin` is the store's own opening statement ("BEGIN", "BEGIN IMMEDIATE").
    Transaction(Connection& c, const char* begin) : m_c(c) { m_c.Exec(begin); }
    ~Transaction() {
        if (m_done) return;
        try {
            m_c.Exec("ROLLBACK");
        } catch (const StoreError&) {
            // A broken connection has dropped the transaction already.
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        m_c.Exec("COMMIT");
        m_done = true;
    }

private:
    Connection& m_c;
    bool m_done = false;
};

}  // namespace anvil::server
