// index.d.ts - Types of the fdkeys package: the report as fdnormal --json
// writes it.

/** Attribute names in set order (by byte value). */
export type AttributeSet = string[];

export interface Dependency {
  lhs: AttributeSet;
  rhs: AttributeSet;
}

export interface Violation extends Dependency {
  form: "2NF" | "3NF" | "BCNF";
  reason: string;
}

export interface Closure {
  of: AttributeSet;
  closure: AttributeSet;
}

export interface SynthesisPart {
  attributes: AttributeSet;
  keys: AttributeSet[];
  dependencies: Dependency[];
}

export interface Decomposition {
  relations: {attributes: AttributeSet; keys: AttributeSet[]}[];
  lost: Dependency[];
  exact: boolean;
}

export interface CheckResult {
  relations: {attributes: AttributeSet; keys: AttributeSet[];
              normal_form: NormalForm}[];
  lossless: boolean;
  lost: Dependency[];
}

export type NormalForm = "1NF" | "2NF" | "3NF" | "BCNF";

/**
 * The report. Members that an option did not ask for are absent; those
 * that need every key are null when maxKeys cut the search.
 */
export interface Report {
  relation: AttributeSet;
  dependencies: Dependency[];
  keys: AttributeSet[];
  keys_complete: boolean;
  prime: AttributeSet | null;
  nonprime: AttributeSet | null;
  closures?: Closure[];
  minimal_cover: Dependency[];
  normal_form: NormalForm | null;
  violations: Violation[];
  synthesis_3nf: SynthesisPart[] | null;
  decomposition_bcnf: Decomposition;
  check?: CheckResult;
  explanation?: unknown;
  [member: string]: unknown;
}

export interface NotationWarning {
  line: number;    // from 1
  column: number;  // from 1, in bytes
  message: string;
}

export interface AnalyseOptions {
  /** Extra attributes of the relation, a set such as "{A,B,C}". */
  relation?: string | null;
  /** Sets whose closure to report. */
  closures?: string | string[];
  /** A decomposition to check: "{A,B} {B,C}" or a list of sets. */
  check?: string | string[] | null;
  /** Dependencies to decide, each with a derivation ("{A} -> {C}"). */
  implies?: string | string[];
  /** Add the explanations. */
  explain?: boolean;
  /** Stop the key search after this many keys; 0: no limit. */
  maxKeys?: number;
  /** How the text is written; "auto" tells the notations apart. */
  notation?: "auto" | "braces" | "letters" | "names";
  /** Called now and then during the key search with the keys found. */
  onProgress?: (keysFound: number) => void;
  /** Called for each notation warning (fdnormal's, on standard error). */
  onWarning?: (warning: NotationWarning) => void;
}

export interface DiscoverOptions {
  /** How the result names the source ("<stdin>", as fddiscover reading standard input). */
  name?: string;
  /** The field delimiter, one character. */
  delimiter?: string;
  /** false: the first record is data and the columns are C1 .. Cn. */
  header?: boolean;
  /** "equal": NULL equals NULL (GROUP BY's rule); "distinct": every NULL differs. */
  nulls?: "equal" | "distinct";
  /** Left sides and keys of at most this many columns; 0: no bound. */
  maxLhs?: number;
  /** The largest table taken; larger ones are refused. */
  maxRows?: number;
  maxColumns?: number;
  /** Called now and then during the search. */
  onProgress?: (progress: {phase: string; checked: number}) => void;
}

/** fddiscover --json's object. */
export interface Discovery {
  source: {kind: "csv"; name: string; rows: number;
           columns: {name: string; original: string}[]};
  nulls: "equal" | "distinct";
  dependencies: {lhs: string[]; rhs: string[]}[];
  keys: string[][];
  complete: boolean;
}

export declare const version: string;

export declare class AnalysisError extends Error {
  readonly status: "bad_request" | "incomplete_input" | "notation_error" | "refused" | "internal_error";
}

/** The whole analysis of the dependency set in `text`. */
export declare function analyse(text: string,
                                options?: AnalyseOptions): Promise<Report>;

/** The dependencies and keys that hold in a CSV table, as fddiscover --json writes them. */
export declare function discover(csvText: string,
                                 options?: DiscoverOptions): Promise<Discovery>;
