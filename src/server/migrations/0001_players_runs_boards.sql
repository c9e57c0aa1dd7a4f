-- Players, their submitted runs with the replays, the verification queue and the boards.
-- Players are known by their Ed25519 public key alone: the server holds nothing secret.

CREATE TABLE players (
  id          bigserial PRIMARY KEY,
  public_key  bytea NOT NULL UNIQUE CHECK (octet_length(public_key) = 32),
  name        text NOT NULL CHECK (char_length(name) BETWEEN 1 AND 24),
  created_at  timestamptz NOT NULL DEFAULT now()
);

-- One row per accepted submission. The replay is kept as submitted (at most the game's cap of
-- 144 KiB), its SHA-256 refuses the same replay twice, and the claim is what the signature covers.
CREATE TABLE runs (
  id                 bigserial PRIMARY KEY,
  player_id          bigint NOT NULL REFERENCES players (id) ON DELETE CASCADE,
  level              text NOT NULL,
  claimed_score      integer NOT NULL,
  claimed_end_frame  bigint NOT NULL,
  replay             bytea NOT NULL CHECK (octet_length(replay) BETWEEN 1 AND 147456),
  replay_sha256      bytea NOT NULL UNIQUE,
  signature          bytea NOT NULL CHECK (octet_length(signature) = 64),
  status             text NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'verified', 'refused')),
  reason             text,
  score              integer,
  submitted_at       timestamptz NOT NULL DEFAULT now(),
  decided_at         timestamptz
);
-- A player's recent submissions, for the rate limit shared by every HTTP server.
CREATE INDEX runs_by_player_time ON runs (player_id, submitted_at);

-- The queue: one row per run still to verify. A worker takes a row with FOR UPDATE SKIP LOCKED and
-- pushes available_at forward by its lease; a worker that dies leaves the row to come due again.
-- attempts doubles as the lease's token: only the holder of the latest one may publish.
CREATE TABLE jobs (
  run_id        bigint PRIMARY KEY REFERENCES runs (id) ON DELETE CASCADE,
  available_at  timestamptz NOT NULL DEFAULT now(),
  attempts      integer NOT NULL DEFAULT 0,
  worker        text
);
CREATE INDEX jobs_due ON jobs (available_at);

-- Each player's best verified score per level. board_key orders the board (higher scores first;
-- among equal scores, who reached it first, by seq): top N is a walk of the index from its start,
-- and the neighbours of a row are walks either side of it.
CREATE SEQUENCE board_seq;
CREATE TABLE bests (
  level      text NOT NULL,
  player_id  bigint NOT NULL REFERENCES players (id) ON DELETE CASCADE,
  score      integer NOT NULL,
  run_id     bigint NOT NULL REFERENCES runs (id) ON DELETE CASCADE,
  seq        bigint NOT NULL DEFAULT nextval('board_seq'),
  board_key  bigint GENERATED ALWAYS AS (-(score::bigint)) STORED,
  PRIMARY KEY (level, player_id)
);
CREATE INDEX bests_board ON bests (level, board_key, seq) INCLUDE (player_id, score, run_id);

-- How many players hold each best score of a level: a rank is one plus the players above, summed
-- over the distinct scores above (a few thousand at most) rather than counted over the players.
CREATE TABLE score_counts (
  level    text NOT NULL,
  score    integer NOT NULL,
  players  integer NOT NULL CHECK (players >= 0),
  PRIMARY KEY (level, score)
);
