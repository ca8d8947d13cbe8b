#pragma once
// The receipt job's child, run when the program's first argument is "--receipt-job": it reads
// one ReceiptJob from standard input, carries out its action on the register of the intent's
// connection, writes one ReceiptReply to standard output and returns; the process then ends
// with exit code 0 whatever the outcome.
//
// Its task is to make the register print at most one receipt per checkout operation, however
// often a job is repeated after a failure, a deadline or a crash, and never to lose one that
// printed. The register journal keeps, per register, one row for the operation whose receipt
// is under way: the driver's boundary hook writes it just before the first document command,
// the receipt the register reports completes it, and only the acknowledgement after the sale
// is stored removes it. A row without a receipt is settled by reading the register: nothing
// made (the row goes and the receipt is printed), this sale's receipt made (it is adopted),
// this sale's receipt made but told by its number alone (the row keeps the number and waits
// for the fiscal sign and shift number the cashier types from the paper), or anything else
// (the cashier must check the register; nothing is repeated). The row notes when the document
// command went out and whether its answer came back: a VikiDriver purchase without an answer
// may still be carried out by the service, so its row is read only after the settle time,
// twice, and until then the job answers an unknown result and sends nothing.
//
//   row \ action               Preflight   Print, Resume                        Ack
//   none                       check       journal at the boundary, print      nothing to clear
//   another operation's        unknown     unknown                              unknown
//   this one, no receipt       unknown     settle by reading the register      unknown
//   this one, number only      unknown     ask for the requisites (Resume      unknown
//                                          with them: the receipt completed)
//   this one, its receipt      unknown     the receipt (finish its printing)   clear the row
//
// Typed requisites are taken by a Resume of the row that waits for them only; with any other
// row or action the job answers an unknown result, and never prints or reads for them.
namespace brovik::checkout {

void receipt_job_child_main();

}  // namespace brovik::checkout
