#include "tagged/dimensional/PendingServices.h"

void WriteTaxPostingsToClientAccount(G_CURRENCY*, long) {}

DataMiningWriter::DataMiningWriter(long, long) {}
DataMiningWriter::~DataMiningWriter() = default;
void DataMiningWriter::RefreshCTAPRecord() {}
void DataMiningWriter::NotifyCTAPRecalculated(long) {}
